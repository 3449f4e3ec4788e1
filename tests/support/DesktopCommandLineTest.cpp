/*
 * Runs the command-line program in processes of its own against a private desktop and compares
 * what it prints and answers with what an X probe sees there. One Wayland helper, one X helper and
 * the probe are made once and shared by the tests, as is a settings directory that must still be
 * empty at the end. A test makes a window, polls the list until its title has a handle, gives that
 * handle to a command, then polls the probe until the desktop has followed. Handles hold only
 * while the set of windows stays the same, so a handle is fetched after its window is made and
 * used before others come or go.
 */
#include "DesktopCommandLineTest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <algorithm>

#include "Wait.h"
#include "WindowHelper.h"
#include "WlWindowHelper.h"
#include "XProbe.h"

namespace {

// For failure messages: a frame at 40,60 sized 300 by 200 reads "40,60 300x200", and a frame that
// could not be read reads "none".
QString Text(const std::optional<QRect>& r) {
  if (!r) return QStringLiteral("none");
  return QStringLiteral("%1,%2 %3x%4").arg(r->x()).arg(r->y()).arg(r->width()).arg(r->height());
}

}  // namespace

// The desktop is kept by reference and must outlive the test. The function shown turns a title's
// raw bytes into the text expected in the list, so the rows are looked up by its result and not by
// the bytes.
DesktopCommandLineTest::DesktopCommandLineTest(PrivateDesktop& desktop,
                                               std::function<QString(const QByteArray&)> shown,
                                               bool keepsWindowsOnAnOutput)
    : desktop_(desktop),
      shown_(std::move(shown)),
      keepsWindowsOnAnOutput_(keepsWindowsOnAnOutput) {}

DesktopCommandLineTest::~DesktopCommandLineTest() = default;

// DISPLAY must be set before the X helper and the probe are made, since an X client takes its
// default display from the environment when it connects.
void DesktopCommandLineTest::initTestCase() {
  QVERIFY2(desktop_.Ready(), qPrintable(desktop_.Error()));
  QVERIFY(config_.isValid());
  desktop_.Enter();
  qputenv("DISPLAY", desktop_.XDisplay().toLocal8Bit());
  helper_ = std::make_unique<WlWindowHelper>();
  QVERIFY2(helper_->Started(), helper_->LastAnswer().constData());
  x11_ = std::make_unique<WindowHelper>();
  QVERIFY2(x11_->Started(), x11_->LastAnswer().constData());
  probe_ = std::make_unique<XProbe>();
  QVERIFY(probe_->Connected());
}

void DesktopCommandLineTest::cleanupTestCase() {
  probe_.reset();
  x11_.reset();
  helper_.reset();
  // No run read or wrote the settings file, nor made anything in its directory.
  QVERIFY(QDir(config_.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// Each call is a fresh process that gets the desktop's own displays and bus. XDG_CONFIG_HOME
// points into the test's directory, which is what lets the check in cleanupTestCase notice a
// settings file written by a run.
QuandrelRun DesktopCommandLineTest::Quandrel(const QStringList& arguments) const {
  return QuandrelRun(arguments,
                     {{QStringLiteral("XDG_CONFIG_HOME"), config_.path()},
                      {QStringLiteral("QT_QPA_PLATFORM"), QString()},
                      {QStringLiteral("DISPLAY"), desktop_.XDisplay()},
                      {QStringLiteral("WAYLAND_DISPLAY"), desktop_.WaylandDisplay()},
                      {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desktop_.BusAddress()}});
}

// Runs the list again and again, as a new window may take a moment to appear. A title not found
// yields an empty record, whose handle reads as 0; so after a timeout the answer is 0, and callers
// must check for it.
quint32 DesktopCommandLineTest::Listed(const QString& title) const {
  quint32 handle = 0;
  WaitFor([&] {
    const QuandrelRun run = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
    handle = static_cast<quint32>(
        QuandrelRun::RecordTitled(run.Out(), title)[QStringLiteral("handle")].toInteger());
    return handle != 0;
  });
  return handle;
}

// Answers 0 both when the window was not made and when it was not managed in time. Waiting here
// means that callers read the frame of a window the desktop has already taken in.
quint32 DesktopCommandLineTest::XWindow(const QByteArray& title) {
  const quint32 window = x11_->CreateTitled(title);
  if (window == 0 || !WaitFor([&] { return probe_->Managed(window); })) return 0;
  return window;
}

void DesktopCommandLineTest::listsHostileTitlesAsValidJson() {
  const QList<QByteArray> titles{"say \"hi\" \\ back\\", "tab\there", "line\nend\r",
                                 QByteArray("ctl\x01\x1f\x7f"),
                                 "\xe2\x80\xa8 sep \xf0\x9f\x98\x80"};
  for (const QByteArray& title : titles) QVERIFY2(helper_->Create(title) != 0, title.constData());
  // An XWayland window whose title holds bytes that are no UTF-8, mended in the list.
  WindowHelper::Options options;
  // The bytes ff and fe occur nowhere in UTF-8, and c3 opens a two-byte sequence that the end of
  // the title cuts short.
  options.netWmName = QByteArray("bad \xff\xfe utf8 \xc3");
  const quint32 bad = x11_->Create(options);
  QVERIFY(bad != 0);
  // Every title is waited for before the list is taken once more below, so that one output must
  // hold them all.
  for (const QByteArray& title : titles) {
    QVERIFY2(Listed(shown_(title)) != 0,
             qPrintable(shown_(title) + QStringLiteral(" not in ") +
                        QString::fromUtf8(
                            Quandrel({QStringLiteral("--list"), QStringLiteral("--json")}).Out())));
  }
  QVERIFY2(Listed(shown_("bad \xff\xfe utf8 \xc3")) != 0,
           Quandrel({QStringLiteral("--list"), QStringLiteral("--json")}).Out().constData());

  const QuandrelRun json = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
  QCOMPARE(json.Status(), 0);
  QString problem;
  QVERIFY2(QuandrelRun::ValidJsonArray(json.Out(), &problem), qPrintable(problem));
  for (const QByteArray& title : titles) {
    const QJsonObject record = QuandrelRun::RecordTitled(json.Out(), shown_(title));
    QCOMPARE(record[QStringLiteral("owner")].toString(), QStringLiteral("quandrel-wlhelper"));
    QCOMPARE(record[QStringLiteral("pid")].toInteger(), helper_->Pid());
    // The default is true, so a record without the key fails here instead of passing as false.
    QCOMPARE(record[QStringLiteral("minimized")].toBool(true), false);
    // The desktop tells every frame, and these are on its output.
    QVERIFY(record[QStringLiteral("rect")].isObject());
    QCOMPARE(record[QStringLiteral("offScreen")].toBool(true), false);
  }

  const QuandrelRun tsv = Quandrel({QStringLiteral("--list")});
  QCOMPARE(tsv.Status(), 0);
  QList<QByteArray> lines = tsv.Out().split('\n');
  // The output ends with a line break, so the split leaves an empty last piece. With a heading and
  // seven windows there are nine pieces: the empty one goes here, the heading next, and seven
  // lines remain to match seven JSON records.
  QVERIFY(lines.size() >= 2 && lines.takeLast().isEmpty());
  lines.removeFirst();
  QCOMPARE(lines.size(), QJsonDocument::fromJson(json.Out()).array().size());
  // Eight tabs part nine fields. A tab let through from a title would make nine, and a line break
  // let through would already have upset the count of lines.
  for (const QByteArray& line : lines) QCOMPARE(line.count('\t'), 8);
  QVERIFY(x11_->Destroy(bad));
}

// One handle serves the move, the close and the show, which works because no window comes or goes
// until the window is destroyed.
void DesktopCommandLineTest::commandsActOnAnXWaylandWindow() {
  const quint32 window = XWindow("commanded");
  QVERIFY(window != 0);
  const quint32 handle = Listed(QStringLiteral("commanded"));
  QVERIFY(handle != 0);
  const QString id = QString::number(handle);
  const std::optional<QRect> before = probe_->OuterGeometry(window);
  QVERIFY(before);

  // Move: the frame's top-left lands on the pixel, its size stays.
  QuandrelRun run =
      Quandrel({QStringLiteral("--move"), id, QStringLiteral("40"), QStringLiteral("60")});
  QVERIFY2(run.Status() == 0, run.Err().constData());
  // The desktop may carry out the move after the run has ended, so the frame is polled.
  QVERIFY2(WaitFor([&] {
             const std::optional<QRect> outer = probe_->OuterGeometry(window);
             return outer && outer->topLeft() == QPoint(40, 60) && outer->size() == before->size();
           }),
           qPrintable(Text(probe_->OuterGeometry(window))));
  // Close minimizes, as the button does, and the list tells it; Show leaves it minimized.
  run = Quandrel({QStringLiteral("--close"), id});
  QVERIFY2(run.Status() == 0, run.Err().constData());
  QVERIFY(WaitFor([&] { return probe_->WmState(window) == IcccmState::Iconic; }));
  QVERIFY(WaitFor([&] {
    const QuandrelRun list = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
    return QuandrelRun::Record(list.Out(), handle)[QStringLiteral("minimized")].toBool();
  }));
  run = Quandrel({QStringLiteral("--show"), id});
  QCOMPARE(run.Status(), 0);
  QCOMPARE(probe_->WmState(window), IcccmState::Iconic);
  QVERIFY(x11_->Destroy(window));

  // A handle that names no window: each run numbers the windows anew, so one past every listed.
  quint32 past = 0;
  const QuandrelRun list = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
  for (const QJsonValue& value : QJsonDocument::fromJson(list.Out()).array()) {
    past = std::max(past, static_cast<quint32>(value[QStringLiteral("handle")].toInteger()));
  }
  // With a highest handle of 7 this asks for 1007; with an empty list, for 1000.
  const QString gone = QString::number(past + 1000);
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("--show"), gone},
        QStringList{QStringLiteral("--minimize"), gone},
        QStringList{QStringLiteral("--move"), gone, QStringLiteral("1"), QStringLiteral("2")},
        QStringList{QStringLiteral("--rescue"), gone}}) {
    run = Quandrel(arguments);
    QCOMPARE(run.Status(), 3);
    QCOMPARE(run.Err(), QByteArray("Quandrel: window " + gone.toLatin1() + " does not exist.\n"));
  }
}

// What follows the move depends on the desktop: either it pulls the window back itself and the
// rescue must find nothing to do, or the window stays at 5000,5000 and the rescue must fetch it.
void DesktopCommandLineTest::rescueBringsBackAWindowOffEveryOutput() {
  const quint32 window = XWindow("left behind");
  QVERIFY(window != 0);
  const quint32 handle = Listed(QStringLiteral("left behind"));
  QVERIFY(handle != 0);
  const std::optional<QRect> before = probe_->OuterGeometry(window);
  QVERIFY(before);
  // Off the one output, as a window stands whose monitor has gone.
  QuandrelRun run = Quandrel({QStringLiteral("--move"), QString::number(handle),
                              QStringLiteral("5000"), QStringLiteral("5000")});
  QVERIFY2(run.Status() == 0, run.Err().constData());
  if (keepsWindowsOnAnOutput_) {
    // The desktop's own rule keeps part of it on the output: nothing is left for the rescue.
    QVERIFY2(WaitFor([&] {
               // The position must also have changed: the untouched window already meets the
               // output, and would pass before the move was carried out.
               const std::optional<QRect> outer = probe_->OuterGeometry(window);
               return outer && outer->topLeft() != before->topLeft() &&
                      outer->intersects(QRect(0, 0, 1024, 768));
             }),
             qPrintable(Text(probe_->OuterGeometry(window))));
    const QuandrelRun list = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
    QCOMPARE(QuandrelRun::Record(list.Out(), handle)[QStringLiteral("offScreen")].toBool(true),
             false);
    run = Quandrel({QStringLiteral("--rescue")});
    QCOMPARE(run.Status(), 0);
    QVERIFY2(run.Out().isEmpty(), run.Out().constData());
    QVERIFY(x11_->Destroy(window));
    return;
  }
  QVERIFY2(WaitFor([&] {
             const std::optional<QRect> outer = probe_->OuterGeometry(window);
             return outer && outer->topLeft() == QPoint(5000, 5000);
           }),
           qPrintable(Text(probe_->OuterGeometry(window))));
  // The rescue waits until the list itself reports the window as off the screen, not just the
  // probe.
  QVERIFY(WaitFor([&] {
    const QuandrelRun list = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
    return QuandrelRun::Record(list.Out(), handle)[QStringLiteral("offScreen")].toBool();
  }));

  run = Quandrel({QStringLiteral("--rescue")});
  QVERIFY2(run.Status() == 0, run.Err().constData());
  // Onto the output (1024 x 768, the work area no Wayland client is told of), its size kept:
  // into its bottom-right corner.
  const QRect expected(1024 - before->width(), 768 - before->height(), before->width(),
                       before->height());
  // A frame of 300 by 200 must end at 724,568, as 1024 - 300 = 724 and 768 - 200 = 568. The
  // printed line is the handle, then x, y, width and height, parted by tabs.
  QCOMPARE(run.Out(), QByteArray::number(handle) + '\t' + QByteArray::number(expected.x()) + '\t' +
                          QByteArray::number(expected.y()) + '\t' +
                          QByteArray::number(expected.width()) + '\t' +
                          QByteArray::number(expected.height()) + '\n');
  QVERIFY2(WaitFor([&] { return probe_->OuterGeometry(window) == expected; }),
           qPrintable(Text(probe_->OuterGeometry(window))));
  // Naming a window that is already back on the output is no error: the run succeeds and prints
  // nothing, as nothing was moved.
  run = Quandrel({QStringLiteral("--rescue"), QString::number(handle)});
  QCOMPARE(run.Status(), 0);
  QVERIFY(run.Out().isEmpty());
  QVERIFY(x11_->Destroy(window));
}
