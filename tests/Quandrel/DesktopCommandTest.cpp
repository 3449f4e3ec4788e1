// The real program's window requests from the command line on a real X display under the pass's
// window manager: --list (tab-separated and JSON, hostile titles parsed back by python3), the four
// commands with their exit statuses, and the rescue of a window that a monitor's removal left at
// (5000, 5000). None of these runs makes a window or touches the settings file.
#include <xcb/xcb.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <memory>
#include <optional>

#include "ChildProcess.h"
#include "ManagerRules.h"
#include "PrivateDisplay.h"
#include "Wait.h"
#include "WindowHelper.h"
#include "XClient.h"
#include "XProbe.h"

namespace {

struct Run {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

// Windows made on the display while the watch runs, as the root's substructure tells them, other
// than the window manager's own (fluxbox makes some of its own now and then): the server gives
// each client a range of ids of its own, and the manager's check window tells its range.
class CreationWatch {
 public:
  explicit CreationWatch(const QString& display) : x_(display.toLocal8Bit().constData()) {
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (x_.Connected()) xcb_change_window_attributes(x_.Get(), x_.Root(), XCB_CW_EVENT_MASK, &mask);
    ready_ = x_.Connected() && x_.Sync();
  }
  bool Ready() const { return ready_; }
  int Created() {
    x_.Sync();
    const std::uint32_t range = ~xcb_get_setup(x_.Get())->resource_id_mask;
    const std::vector<std::uint32_t> check =
        x_.Values32(x_.Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    int created = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_.Get())) {
      if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
        const xcb_window_t window = reinterpret_cast<xcb_create_notify_event_t*>(event)->window;
        if (check.empty() || (window & range) != (check.front() & range)) {
          ++created;
          qWarning("window %x made, not the manager's (whose check window is %x)", window,
                   check.empty() ? 0 : check.front());
        }
      }
      std::free(event);
    }
    return created;
  }

 private:
  XClient x_;
  bool ready_ = false;
};

QString Text(const std::optional<QRect>& r) {
  if (!r) return QStringLiteral("none");
  return QStringLiteral("%1,%2 %3x%4").arg(r->x()).arg(r->y()).arg(r->width()).arg(r->height());
}

const QSize kScreen(5400, 5300);
const QRect kPrimary(0, 0, 1024, 768);
// A monitor far to the bottom right, which the rescue test unplugs; it owns Xvfb's one output.
const QRect kFar(4800, 4800, 600, 500);

}  // namespace

class DesktopCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void listsEveryWindowWithHostileTitles();
  void commandsTellHowTheyEnded();
  void badUsageAndNoDesktop_data();
  void badUsageAndNoDesktop();
  void rescueBringsBackAWindowLeftOffTheMonitors();
  void rescueBringsBackAWindowOfAnUnpluggedMonitor();

 private:
  Run Quandrel(const QStringList& arguments, const QString& display);
  Run Quandrel(const QStringList& arguments) { return Quandrel(arguments, display_->Name()); }
  // The window's JSON record from --list --json; an empty object when it is not listed.
  QJsonObject Listed(quint32 window);

  std::unique_ptr<PrivateDisplay> display_;
  std::unique_ptr<WindowHelper> helper_;
  std::unique_ptr<CreationWatch> watch_;
  std::unique_ptr<XProbe> probe_;
  QTemporaryDir config_;
};

void DesktopCommandTest::initTestCase() {
  QVERIFY(config_.isValid());
  display_ = std::make_unique<PrivateDisplay>(QSize(1024, 768));
  QVERIFY2(display_->Ready(), qPrintable(display_->Error()));
  helper_ = std::make_unique<WindowHelper>(display_->Name().toLocal8Bit());
  QVERIFY(helper_->Started());
  watch_ = std::make_unique<CreationWatch>(display_->Name());
  QVERIFY(watch_->Ready());
  // The probe reads the display DISPLAY names.
  qputenv("DISPLAY", display_->Name().toLocal8Bit());
  probe_ = std::make_unique<XProbe>();
}

void DesktopCommandTest::cleanupTestCase() {
  probe_.reset();
  watch_.reset();
  helper_.reset();
  display_.reset();
  // No run read or wrote the settings file, nor made anything in its directory.
  QVERIFY(QDir(config_.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

Run DesktopCommandTest::Quandrel(const QStringList& arguments, const QString& display) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  process.setProcessEnvironment(environment);
  TieToTest(process);
  process.start(QStringLiteral(QUANDREL_PROGRAM), arguments);
  Run run;
  if (!process.waitForFinished(ScaledMs(60000)) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitCode();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

QJsonObject DesktopCommandTest::Listed(quint32 window) {
  const Run run = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
  for (const QJsonValue& value : QJsonDocument::fromJson(run.out).array()) {
    if (value[QStringLiteral("handle")].toInteger() == window) return value.toObject();
  }
  return {};
}

void DesktopCommandTest::listsEveryWindowWithHostileTitles() {
  // Quotes, backslashes, tabs, line ends, other controls, bytes that are no UTF-8, and a plain one.
  const QList<QByteArray> titles{"plain title",
                                 "say \"hi\" \\ back\\",
                                 "tab\there",
                                 "line\nend\r\n",
                                 QByteArray("nul\x01\x1f\x7f", 6),
                                 "bad \xff\xfe utf8 \xc3",
                                 "\xe2\x80\xa8 sep \xf0\x9f\x98\x80",
                                 QByteArray(300, 'x')};
  std::vector<quint32> windows;
  for (const QByteArray& title : titles) {
    WindowHelper::Options options;
    options.netWmName = title;
    const quint32 window = helper_->Create(options);
    QVERIFY2(window != 0, helper_->LastAnswer().constData());
    windows.push_back(window);
  }
  // The window manager's frames are made before the runs are watched.
  for (const quint32 window : windows) QVERIFY(WaitFor([&] { return display_->Framed(window); }));
  watch_->Created();

  const Run json = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
  QCOMPARE(json.status, 0);
  QCOMPARE(watch_->Created(), 0);
  // The system's own JSON reader is the judge of validity, not the toolkit's.
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import json,sys\n"
                               "d=json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
                               "assert isinstance(d,list)\n"
                               "for w in d: print(w['handle'], json.dumps(w['title']))\n")});
  QVERIFY(python.waitForStarted());
  python.write(json.out);
  python.closeWriteChannel();
  QVERIFY(python.waitForFinished(ScaledMs(30000)));
  QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

  const QJsonArray list = QJsonDocument::fromJson(json.out).array();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    QJsonObject record;
    for (const QJsonValue& value : list) {
      if (value[QStringLiteral("handle")].toInteger() == windows[i]) record = value.toObject();
    }
    QVERIFY2(!record.isEmpty(), titles[i].constData());
    // The title as the form shows it: at most 254 bytes, mended where it is no UTF-8.
    const QByteArray expected = titles[i].left(254);
    QCOMPARE(record[QStringLiteral("title")].toString(), QString::fromUtf8(expected));
    QCOMPARE(record[QStringLiteral("owner")].toString(), QStringLiteral("quandrel-winhelper"));
    QCOMPARE(record[QStringLiteral("pid")].toInteger(), helper_->Pid());
    QCOMPARE(record[QStringLiteral("minimized")].toBool(true), false);
    QCOMPARE(record[QStringLiteral("hidden")].toBool(true), false);
    const QJsonObject rect = record[QStringLiteral("rect")].toObject();
    const std::optional<QRect> outer = display_->OuterRect(windows[i]);
    QVERIFY(outer);
    QCOMPARE(QRect(rect[QStringLiteral("x")].toInt(), rect[QStringLiteral("y")].toInt(),
                   rect[QStringLiteral("width")].toInt(), rect[QStringLiteral("height")].toInt()),
             *outer);
  }

  // The tab-separated form: a header, then one line a window, as many as the JSON array.
  const Run tsv = Quandrel({QStringLiteral("--list")});
  QCOMPARE(tsv.status, 0);
  QCOMPARE(watch_->Created(), 0);
  QList<QByteArray> lines = tsv.out.split('\n');
  QVERIFY(lines.size() >= 2 && lines.takeLast().isEmpty());
  QCOMPARE(lines.takeFirst(), QByteArray("HANDLE\tOWNER\tPID\tX\tY\tWIDTH\tHEIGHT\tSTATE\tTITLE"));
  QCOMPARE(lines.size(), list.size());
  for (const QByteArray& line : lines) QCOMPARE(line.count('\t'), 8);
  bool found = false;
  for (const QByteArray& line : lines) {
    if (line.startsWith(QByteArray::number(windows[3]) + '\t')) {
      found = true;
      QVERIFY2(line.endsWith("\tnormal\tline\\nend\\r\\n"), line.constData());
    }
  }
  QVERIFY(found);
  for (const quint32 window : windows) QVERIFY(helper_->Destroy(window));
}

void DesktopCommandTest::commandsTellHowTheyEnded() {
  WindowHelper::Options options;
  options.netWmName = QByteArray("commanded");
  const quint32 window = helper_->Create(options);
  QVERIFY(window != 0);
  // Managed, mapped and framed: a manager may not follow a move before it has mapped the frame.
  QVERIFY(WaitFor([&] { return probe_->Managed(window); }));
  const QString id = QString::number(window);
  const std::optional<QRect> before = display_->OuterRect(window);
  QVERIFY(before);

  // Move: the frame's top-left where asked, its size kept; negative coordinates are coordinates.
  // A manager whose own rule keeps frames wholly on the screen lands it at the edge.
  const QPoint landing(ManagerRules::KeepsMovedWindowsWhollyOnScreen() ? 0 : -5, 10);
  Run run = Quandrel({QStringLiteral("--move"), id, QStringLiteral("-5"), QStringLiteral("10")});
  QCOMPARE(run.status, 0);
  QVERIFY2(WaitFor([&] { return display_->OuterRect(window) == QRect(landing, before->size()); }),
           qPrintable(Text(display_->OuterRect(window)) + QLatin1Char(' ') + Text(before) +
                      QString::fromLocal8Bit(run.err)));
  QCOMPARE(Listed(window)[QStringLiteral("rect")][QStringLiteral("x")].toInt(), landing.x());

  // Close minimizes, as the button does; the list tells it.
  run = Quandrel({QStringLiteral("--close"), id});
  QCOMPARE(run.status, 0);
  QVERIFY(WaitFor([&] { return display_->WmState(window) == IcccmState::Iconic; }));
  QCOMPARE(Listed(window)[QStringLiteral("minimized")].toBool(), true);
  // Show leaves a minimized window minimized, as the button does.
  run = Quandrel({QStringLiteral("--show"), id});
  QCOMPARE(run.status, 0);
  QCOMPARE(display_->WmState(window), IcccmState::Iconic);
  // Minimize of a window that a pager brought back.
  QVERIFY(display_->RequestActive(window));
  QVERIFY(WaitFor([&] { return display_->WmState(window) == IcccmState::Normal; }));
  run = Quandrel({QStringLiteral("--minimize"), id});
  QCOMPARE(run.status, 0);
  QVERIFY(WaitFor([&] { return display_->WmState(window) == IcccmState::Iconic; }));

  // A window that has gone: status 3 for every command, with a line on standard error.
  QVERIFY(helper_->Destroy(window));
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("--show"), id}, QStringList{QStringLiteral("--minimize"), id},
        QStringList{QStringLiteral("--close"), id},
        QStringList{QStringLiteral("--move"), id, QStringLiteral("1"), QStringLiteral("2")},
        QStringList{QStringLiteral("--rescue"), id}}) {
    run = Quandrel(arguments);
    QCOMPARE(run.status, 3);
    QCOMPARE(run.err, QByteArray("Quandrel: window " + id.toLatin1() + " does not exist.\n"));
    QVERIFY(run.out.isEmpty());
  }
}

void DesktopCommandTest::badUsageAndNoDesktop_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("display");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("err");
  const QStringList list{QStringLiteral("--list")};
  QTest::newRow("no handle") << QStringList{QStringLiteral("--show")} << true << 2
                             << QByteArray(
                                    "Quandrel: --show needs a window handle. Try "
                                    "'Quandrel --help'.\n");
  QTest::newRow("no coordinate") << QStringList{QStringLiteral("--move"), QStringLiteral("5"),
                                                QStringLiteral("x"), QStringLiteral("1")}
                                 << true << 2
                                 << QByteArray(
                                        "Quandrel: 'x' is no coordinate. Try 'Quandrel --help'.\n");
  QTest::newRow("json alone") << QStringList{QStringLiteral("--json")} << true << 2
                              << QByteArray(
                                     "Quandrel: --json goes with --list. Try 'Quandrel "
                                     "--help'.\n");
  QTest::newRow("no desktop, list") << list << false << 5 << QByteArray();
  QTest::newRow("no desktop, rescue")
      << QStringList{QStringLiteral("--rescue")} << false << 5 << QByteArray();
}

void DesktopCommandTest::badUsageAndNoDesktop() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, display);
  QFETCH(int, status);
  QFETCH(QByteArray, err);
  // A display number no server has: the local socket directory holds none under it.
  const Run run = Quandrel(arguments, display ? display_->Name() : QStringLiteral(":65000"));
  QCOMPARE(run.status, status);
  QVERIFY(run.out.isEmpty());
  if (!err.isEmpty()) {
    QCOMPARE(run.err, err);
  } else {
    QVERIFY2(
        run.err.startsWith("Quandrel: ") && run.err.contains(":65000") && run.err.count('\n') == 1,
        run.err.constData());
  }
}

void DesktopCommandTest::rescueBringsBackAWindowLeftOffTheMonitors() {
  // The window managers of the passes keep every window they manage on a monitor themselves
  // (openbox places a window mapped off every monitor onto one, and moves them back when a
  // monitor goes), so a window stays at (5000, 5000) where no manager runs, as one that a
  // program put back where it stored it, on a monitor that has gone since.
  PrivateDisplay bare(kScreen, 0, {kPrimary}, PrivateDisplay::Heads::Randr,
                      PrivateDisplay::Manager::None);
  QVERIFY2(bare.Ready(), qPrintable(bare.Error()));
  WindowHelper helper(bare.Name().toLocal8Bit());
  QVERIFY(helper.Started());
  WindowHelper::Options options;
  options.netWmName = QByteArray("left behind");
  options.geometry = QRect(5000, 5000, 220, 160);
  const quint32 window = helper.Create(options);
  QVERIFY2(window != 0, helper.LastAnswer().constData());
  const QRect stored(5000, 5000, 220, 160);
  QVERIFY2(WaitFor([&] { return bare.OuterRect(window) == stored; }),
           qPrintable(Text(bare.OuterRect(window))));
  const auto listed = [&] {
    const Run run = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")}, bare.Name());
    for (const QJsonValue& value : QJsonDocument::fromJson(run.out).array()) {
      if (value[QStringLiteral("handle")].toInteger() == window) return value.toObject();
    }
    return QJsonObject();
  };
  QCOMPARE(listed()[QStringLiteral("offScreen")].toBool(false), true);

  Run run = Quandrel({QStringLiteral("--rescue")}, bare.Name());
  QCOMPARE(run.status, 0);
  // Onto the nearest monitor, its size kept: into its bottom-right corner.
  const QRect expected(1024 - 220, 768 - 160, 220, 160);
  QCOMPARE(run.out, QByteArray::number(window) + "\t804\t608\t220\t160\n");
  QVERIFY2(WaitFor([&] { return bare.OuterRect(window) == expected; }),
           qPrintable(Text(bare.OuterRect(window))));
  QCOMPARE(listed()[QStringLiteral("offScreen")].toBool(true), false);
  // Once back, nothing more moves; a window named alone is rescued alone.
  run = Quandrel({QStringLiteral("--rescue"), QString::number(window)}, bare.Name());
  QCOMPARE(run.status, 0);
  QVERIFY(run.out.isEmpty());
  QVERIFY(helper.Destroy(window));
}

void DesktopCommandTest::rescueBringsBackAWindowOfAnUnpluggedMonitor() {
  if (ManagerRules::KnowsOnlyMonitorsWithAnOutput()) {
    QSKIP(
        "this manager knows only the far monitor here (it owns the display's one output), and "
        "puts the rescued window back off the monitor that remains");
  }
  if (ManagerRules::TakesNoPanelRoomOnALargeScreenOfMonitors()) {
    QSKIP("this manager's panel takes no room on a screen large enough for (5000, 5000)");
  }
  PrivateDisplay display(kScreen, 0, {kPrimary, kFar}, PrivateDisplay::Heads::Randr);
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  // The server keeps the monitors while a client of its stays.
  const XClient keeper(display.Name().toLocal8Bit().constData());
  QVERIFY(keeper.Connected());
  WindowHelper helper(display.Name().toLocal8Bit());
  QVERIFY(helper.Started());
  quint32 window = 0;
  const auto listed = [&] {
    const Run run = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")}, display.Name());
    for (const QJsonValue& value : QJsonDocument::fromJson(run.out).array()) {
      if (value[QStringLiteral("handle")].toInteger() == window) return value.toObject();
    }
    return QJsonObject();
  };
  WindowHelper::Options options;
  options.netWmName = QByteArray("on the far monitor");
  options.geometry = QRect(5000, 5000, 200, 150);
  window = helper.Create(options);
  QVERIFY(window != 0);
  std::optional<QRect> stored;
  QVERIFY2(WaitFor([&] {
             stored = display.OuterRect(window);
             return display.Framed(window) && display.WmState(window) == IcccmState::Normal &&
                    stored && stored->topLeft() == QPoint(5000, 5000);
           }),
           qPrintable(Text(display.OuterRect(window))));
  QCOMPARE(listed()[QStringLiteral("offScreen")].toBool(true), false);
  // Nothing to rescue yet.
  Run run = Quandrel({QStringLiteral("--rescue")}, display.Name());
  QCOMPARE(run.status, 0);
  QVERIFY2(run.out.isEmpty(), run.out.constData());

  // Unplugged: a new primary monitor takes the far one's output over, and the far one goes.
  QCOMPARE(RunOnDisplay(QStringLiteral("xrandr"), display.Name(),
                        {QStringLiteral("--delmonitor"), QStringLiteral("monitor-1")}),
           0);
  QCOMPARE(RunOnDisplay(QStringLiteral("xrandr"), display.Name(),
                        {QStringLiteral("--setmonitor"), QStringLiteral("*monitor-3"),
                         QStringLiteral("1024/270x768/203+0+0"), QStringLiteral("screen")}),
           0);
  const auto onThePrimary = [&] {
    const std::optional<QRect> outer = display.OuterRect(window);
    return outer && kPrimary.intersects(*outer);
  };
  if (ManagerRules::MovesWindowsOffARemovedMonitor()) {
    // The manager's own rule brings it back, part of it on the monitor; nothing is left for the
    // rescue.
    QVERIFY2(WaitFor(onThePrimary), qPrintable(Text(display.OuterRect(window))));
    run = Quandrel({QStringLiteral("--rescue")}, display.Name());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.isEmpty(), run.out.constData());
    QVERIFY(helper.Destroy(window));
    return;
  }
  QVERIFY2(WaitFor([&] { return listed()[QStringLiteral("offScreen")].toBool(); }),
           qPrintable(Text(display.OuterRect(window))));
  QCOMPARE(display.OuterRect(window), stored);

  run = Quandrel({QStringLiteral("--rescue")}, display.Name());
  QCOMPARE(run.status, 0);
  // Onto the nearest monitor's work area, its size kept: into that area's bottom-right corner.
  const QRect area = display.WorkArea().intersected(kPrimary);
  const QRect expected(area.right() + 1 - stored->width(), area.bottom() + 1 - stored->height(),
                       stored->width(), stored->height());
  QCOMPARE(run.out, QByteArray::number(window) + '\t' + QByteArray::number(expected.x()) + '\t' +
                        QByteArray::number(expected.y()) + '\t' +
                        QByteArray::number(expected.width()) + '\t' +
                        QByteArray::number(expected.height()) + '\n');
  QVERIFY2(WaitFor([&] { return display.OuterRect(window) == expected; }),
           qPrintable(Text(display.OuterRect(window))));
  QCOMPARE(listed()[QStringLiteral("offScreen")].toBool(true), false);
  QVERIFY(helper.Destroy(window));
}

QTEST_GUILESS_MAIN(DesktopCommandTest)
#include "DesktopCommandTest.moc"
