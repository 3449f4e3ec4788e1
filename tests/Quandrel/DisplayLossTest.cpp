// Without an X server the program says so on one line and ends with a failure status, without a
// core dump; when its X server goes away under it (the session ends, the server crashes, also in
// the middle of a rebuild of 1000 windows) it ends promptly with status 1 and a message, and
// leaves the settings file as it was.
//
// In the middle of a rebuild means, as the server saw it: the program had begun its listing (it
// had selected events on the windows listed) and had not got back to its event loop since (a
// ping sent right after that was unanswered when the server stopped serving anyone but the test,
// just before the kill). What the program was computing meanwhile is not seen. The kill comes a
// random time after the listing began, within the first third of what an undisturbed rebuild of
// the same windows by another instance took from there; the test prints the delay, and
// QUANDREL_DISPLAY_LOSS_KILL_MS replays it.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <random>

#include "ChildProcess.h"
#include "DesktopGone.h"
#include "PrivateDisplay.h"
#include "QuandrelProcess.h"
#include "RebuildWitness.h"
#include "UnusedDisplay.h"
#include "Wait.h"
#include "WindowHelper.h"

namespace {

constexpr char kKillDelayVariable[] = "QUANDREL_DISPLAY_LOSS_KILL_MS";

}  // namespace

class DisplayLossTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutADisplayItSaysWhichAndFails_data();
  void withoutADisplayItSaysWhichAndFails();
  void serverGoneEndsTheProgramAndKeepsTheFile_data();
  void serverGoneEndsTheProgramAndKeepsTheFile();
};

void DisplayLossTest::withoutADisplayItSaysWhichAndFails_data() {
  // Empty: DISPLAY not set; "unused": a number held so that no server listens on it.
  QTest::addColumn<QString>("display");
  QTest::addColumn<QString>("message");  // %1: the display's name
  QTest::newRow("DISPLAY not set") << QString() << "Quandrel: no X display: DISPLAY is not set";
  QTest::newRow("no server") << QStringLiteral("unused")
                             << "Quandrel: cannot open the X display \"%1\"";
  QTest::newRow("malformed name") << QStringLiteral("nowhere")
                                  << "Quandrel: cannot open the X display \"nowhere\"";
}

void DisplayLossTest::withoutADisplayItSaysWhichAndFails() {
  QFETCH(QString, display);
  QFETCH(QString, message);
  UnusedDisplay unused;
  if (display == QStringLiteral("unused")) {
    QVERIFY(unused.Held());
    QVERIFY(unused.Unreachable());
    display = unused.Name();
  }
  message = message.arg(display);
  QTemporaryDir config;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  if (!display.isEmpty()) {
    environment.insert(QStringLiteral("DISPLAY"), display);
  }
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  QProcess program;
  program.setProcessEnvironment(environment);
  TieToTest(program);
  program.start(QStringLiteral(QUANDREL_PROGRAM), {});
  QVERIFY(program.waitForFinished(ScaledMs(30000)));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 1);
  const QStringList lines =
      QString::fromUtf8(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 1);
  QVERIFY2(lines[0].startsWith(message), qPrintable(lines[0]));
  QVERIFY(unused.Name().isEmpty() || unused.Unreachable());
  QVERIFY(!QFile::exists(config.path() + QStringLiteral("/Quandrel.ini")));
}

void DisplayLossTest::serverGoneEndsTheProgramAndKeepsTheFile_data() {
  // Hidden windows made before, listed right as the server goes; hidden, so that the window
  // manager has nothing to do with them.
  QTest::addColumn<int>("windows");
  QTest::newRow("idle") << 0;
  QTest::newRow("in a rebuild of 1000 windows") << 1000;
}

void DisplayLossTest::serverGoneEndsTheProgramAndKeepsTheFile() {
  QFETCH(int, windows);
  PrivateDisplay display(QSize(1024, 768));
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  const DesktopGone gone;
  QVERIFY(gone.Ready());
  std::unique_ptr<WindowHelper> helper;
  if (windows > 0) {
    const QByteArray previous = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.Name().toLocal8Bit());
    helper = std::make_unique<WindowHelper>();
    qputenv("DISPLAY", previous);
    const QByteArray made = helper->Command("count " + QByteArray::number(windows) + " map=0");
    QVERIFY2(made.startsWith("ok"), made.constData());
  }
  qint64 keyToEndMs = 0;
  qint64 undisturbedMs = 0;
  if (windows > 0) {
    // An undisturbed rebuild first, by an instance of its own (its first listing, as the one
    // under test), to know how long one lasts here and now.
    QTemporaryDir otherConfig;
    RebuildWitness witness(display.Name());
    QVERIFY(witness.Ready());
    QuandrelProcess undisturbed(display, otherConfig.path());
    QVERIFY(undisturbed.Start() != 0);
    QVERIFY(!witness.Begun());
    QVERIFY(undisturbed.Press(QStringLiteral("alt+w")));
    QElapsedTimer sincePress;
    sincePress.start();
    QVERIFY(WaitFor([&] { return witness.Begun(); }));
    const qint64 begunMs = sincePress.elapsed();
    QVERIFY(witness.Ping(undisturbed.Window()));
    QVERIFY(WaitFor([&] { return witness.Answered(); }));
    keyToEndMs = sincePress.elapsed();
    undisturbedMs = keyToEndMs - begunMs;
  }
  QuandrelProcess program(display, gone.ConfigHome());
  QVERIFY(program.Start() != 0);
  // Kept until the server goes: its connection holds the server still.
  std::unique_ptr<RebuildWitness> witness;
  if (windows > 0) {
    bool replayed = false;
    int delayMs = qEnvironmentVariableIntValue(kKillDelayVariable, &replayed);
    if (!replayed) {
      std::mt19937 random(std::random_device{}());
      delayMs = std::uniform_int_distribution<int>(0, static_cast<int>(undisturbedMs / 3))(random);
    }
    witness = std::make_unique<RebuildWitness>(display.Name());
    QVERIFY(witness->Ready());
    QVERIFY(!witness->Begun());
    // "Get &Windows" pressed, and the server killed while the list is being built.
    QVERIFY(program.Press(QStringLiteral("alt+w")));
    QVERIFY(WaitFor([&] { return witness->Begun(); }));
    QElapsedTimer sinceBegun;
    sinceBegun.start();
    QVERIFY(witness->Ping(program.Window()));
    const bool overEarly = WaitFor([&] { return witness->Answered(); }, delayMs);
    QVERIFY(witness->Freeze());
    const qint64 killMs = sinceBegun.elapsed();
    qInfo(
        "kill %lld ms after the listing began (%s=%d%s); undisturbed, the program was back in "
        "its event loop %lld ms after the listing began, %lld ms after the key press",
        killMs, kKillDelayVariable, delayMs, replayed ? ", replayed" : "", undisturbedMs,
        keyToEndMs);
    QVERIFY2(!overEarly && !witness->Answered(),
             "the rebuild was over before the server went; the kill came too late to test it");
  }
  display.KillServer();
  QVERIFY2(program.KillAfter(ScaledMs(5000)), "the program did not end by itself");
  gone.Check(program.ExitCode(), program.Output(), "X11 connection broke", program.Ending());
}

QTEST_GUILESS_MAIN(DisplayLossTest)
#include "DisplayLossTest.moc"
