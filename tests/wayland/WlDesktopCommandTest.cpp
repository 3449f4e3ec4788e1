// The real program's window requests from the command line on the running sway session: the list
// (JSON with hostile titles of Wayland-native and XWayland windows, parsed back by python3, and
// the tab-separated form), and the commands with the statuses sway gives them: its protocol
// tells no place and moves nothing, and sway has no minimized state.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "QuandrelRun.h"
#include "SwayProbe.h"
#include "Wait.h"
#include "WindowHelper.h"
#include "WlWindowHelper.h"

class WlDesktopCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void listsHostileTitlesAsValidJson();
  void commandsTellWhatSwayOffers();

 private:
  QuandrelRun Quandrel(const QStringList& arguments) {
    return QuandrelRun(arguments, {{QStringLiteral("XDG_CONFIG_HOME"), config_.path()},
                                   {QStringLiteral("QT_QPA_PLATFORM"), QString()},
                                   {QStringLiteral("DISPLAY"),
                                    qEnvironmentVariable("QUANDREL_XWAYLAND_DISPLAY")}});
  }
  // The handle of the listed window titled title, once the list has it; 0 when it never comes.
  quint32 Listed(const QString& title);

  QTemporaryDir config_;
  std::unique_ptr<WlWindowHelper> helper_;
};

void WlDesktopCommandTest::initTestCase() {
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("SWAYSOCK")) {
    QSKIP("no sway session (scripts/wlsession.sh starts one)");
  }
  QVERIFY(config_.isValid());
  helper_ = std::make_unique<WlWindowHelper>();
  QVERIFY(helper_->Started());
}

void WlDesktopCommandTest::cleanupTestCase() {
  helper_.reset();
  // No run read or wrote the settings file, nor made anything in its directory.
  QVERIFY(QDir(config_.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

quint32 WlDesktopCommandTest::Listed(const QString& title) {
  quint32 handle = 0;
  WaitFor([&] {
    const QuandrelRun run = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
    handle = static_cast<quint32>(
        QuandrelRun::RecordTitled(run.Out(), title)[QStringLiteral("handle")].toInteger());
    return handle != 0;
  });
  return handle;
}

void WlDesktopCommandTest::listsHostileTitlesAsValidJson() {
  const QList<QByteArray> titles{"say \"hi\" \\ back\\", "tab\there", "line\nend\r",
                                 QByteArray("ctl\x01\x1f\x7f"),
                                 "\xe2\x80\xa8 sep \xf0\x9f\x98\x80"};
  for (const QByteArray& title : titles) QVERIFY2(helper_->Create(title) != 0, title.constData());
  // An XWayland window whose title holds bytes that are no UTF-8.
  std::unique_ptr<WindowHelper> x11;
  const QByteArray xwayland = qgetenv("QUANDREL_XWAYLAND_DISPLAY");
  if (!xwayland.isEmpty()) {
    x11 = std::make_unique<WindowHelper>(xwayland);
    QVERIFY(x11->Started());
    WindowHelper::Options options;
    options.netWmName = QByteArray("bad \xff\xfe utf8 \xc3");
    QVERIFY(x11->Create(options) != 0);
  }
  for (const QByteArray& title : titles) {
    QVERIFY2(Listed(QString::fromUtf8(title)) != 0, title.constData());
  }
  const QString mended = QString::fromUtf8("bad \xff\xfe utf8 \xc3");
  if (x11) QVERIFY2(Listed(mended) != 0, "the XWayland window is not listed");

  const QuandrelRun json = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
  QCOMPARE(json.Status(), 0);
  QString problem;
  QVERIFY2(QuandrelRun::ValidJsonArray(json.Out(), &problem), qPrintable(problem));
  for (const QByteArray& title : titles) {
    const QJsonObject record = QuandrelRun::RecordTitled(json.Out(), QString::fromUtf8(title));
    QCOMPARE(record[QStringLiteral("owner")].toString(), QStringLiteral("quandrel-wlhelper"));
    QCOMPARE(record[QStringLiteral("pid")].toInteger(), helper_->Pid());
    // The protocol tells no place, and every toplevel it tells of is mapped.
    QVERIFY(record[QStringLiteral("rect")].isNull());
    QVERIFY(record[QStringLiteral("offScreen")].isNull());
    QCOMPARE(record[QStringLiteral("hidden")].toBool(true), false);
    QCOMPARE(record[QStringLiteral("minimized")].toBool(true), false);
  }

  // The tab-separated form: one line a window, as many as the array.
  const QuandrelRun tsv = Quandrel({QStringLiteral("--list")});
  QCOMPARE(tsv.Status(), 0);
  QList<QByteArray> lines = tsv.Out().split('\n');
  QVERIFY(lines.size() >= 2 && lines.takeLast().isEmpty());
  lines.removeFirst();
  QCOMPARE(lines.size(), QJsonDocument::fromJson(json.Out()).array().size());
  for (const QByteArray& line : lines) QCOMPARE(line.count('\t'), 8);
  QVERIFY(lines.contains(QByteArray::number(Listed(QStringLiteral("line\nend\r"))) +
                         "\tquandrel-wlhelper\t" + QByteArray::number(helper_->Pid()) +
                         "\t-\t-\t-\t-\tnormal\tline\\nend\\r"));
}

void WlDesktopCommandTest::commandsTellWhatSwayOffers() {
  const int made = helper_->Create("commanded on sway");
  QVERIFY(made != 0);
  const quint32 handle = Listed(QStringLiteral("commanded on sway"));
  QVERIFY(handle != 0);
  const QString id = QString::number(handle);

  QuandrelRun run = Quandrel({QStringLiteral("--show"), id});
  QCOMPARE(run.Status(), 0);
  // sway's own channel does what the protocol cannot: the test session's windows float, so Move
  // lands their frame exactly, and Minimize and Close hide them in the scratchpad. No place is
  // told, so nothing can be found lost.
  run = Quandrel({QStringLiteral("--move"), id, QStringLiteral("10"), QStringLiteral("20")});
  QCOMPARE(run.Status(), 0);
  QVERIFY(WaitFor([] {
    const std::optional<QRect> frame = SwayProbe::Frame(QStringLiteral("commanded on sway"));
    return frame && frame->topLeft() == QPoint(10, 20);
  }));
  run = Quandrel({QStringLiteral("--minimize"), id});
  QCOMPARE(run.Status(), 0);
  QVERIFY(WaitFor([] { return SwayProbe::InScratchpad(QStringLiteral("commanded on sway")); }));
  run = Quandrel({QStringLiteral("--close"), id});
  QCOMPARE(run.Status(), 0);
  QVERIFY(SwayProbe::InScratchpad(QStringLiteral("commanded on sway")));
  run = Quandrel({QStringLiteral("--rescue")});
  QCOMPARE(run.Status(), 4);
  QCOMPARE(run.Err(),
           QByteArray("Quandrel: this desktop does not tell another program where its windows and "
                      "monitors are, or does not let it move them.\n"));
  QVERIFY(run.Out().isEmpty());

  // A handle that names no window. A Wayland client numbers the toplevels itself, each run
  // anew in the order the compositor announces them, so a closed window's handle names the next
  // one in a later run: a handle past every listed one is the window that is gone.
  QVERIFY(helper_->Destroy(made));
  quint32 past = 0;
  const QuandrelRun list = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
  for (const QJsonValue& value : QJsonDocument::fromJson(list.Out()).array()) {
    past = std::max(past, static_cast<quint32>(value[QStringLiteral("handle")].toInteger()));
  }
  const QString gone = QString::number(past + 1000);
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("--show"), gone}, QStringList{QStringLiteral("--close"), gone},
        QStringList{QStringLiteral("--move"), gone, QStringLiteral("1"), QStringLiteral("2")}}) {
    run = Quandrel(arguments);
    QCOMPARE(run.Status(), 3);
    QCOMPARE(run.Err(), QByteArray("Quandrel: window " + gone.toLatin1() + " does not exist.\n"));
  }
}

QTEST_GUILESS_MAIN(WlDesktopCommandTest)
#include "WlDesktopCommandTest.moc"
