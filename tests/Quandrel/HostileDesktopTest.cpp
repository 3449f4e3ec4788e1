// What a hostile X client can put on the desktop does not hold the program up: a title of
// compound text that decodes to almost nothing from hundreds of megabytes, and a forged client list
// of sixteen million windows on the root (64 MiB, past the 4 MiB any read takes). The list is built
// with it in place without the program's peak memory growing by what the property holds, and
// "E&xit" pressed behind two more rebuilds still ends the program at once. The test prints how long
// the first rebuild and the exit took, and how much the rebuild grew the peak.
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "PrivateDisplay.h"
#include "QuandrelProcess.h"
#include "RebuildWitness.h"
#include "Wait.h"
#include "WindowHelper.h"

namespace {

// The process's peak resident size (VmHWM) in KiB; -1 when it cannot be read.
qint64 PeakKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB"))
                                            .match(QString::fromLatin1(status.readAll()));
  return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// A rebuild reads at most 4 MiB of any property, and holds what it read once more at most (the
// values kept): far below what the hostile properties hold, and above what the sanitizers'
// quarantine of freed memory adds.
constexpr qint64 kMaxPeakGrowthKiB = 32 * 1024;

}  // namespace

class HostileDesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void exitAnswersWhateverTheDesktopHolds_data();
  void exitAnswersWhateverTheDesktopHolds();
};

void HostileDesktopTest::exitAnswersWhateverTheDesktopHolds_data() {
  QTest::addColumn<QByteArray>("before");  // the helper's command before the program starts
  QTest::addColumn<QByteArray>("after");   // and once its window is up ("" for none)
  // Each pair of escapes switches to UTF-8 and back, and decodes to nothing: 256 MiB of them.
  QTest::newRow("256 MiB title of escapes")
      << QByteArray(
             "fill %1 property=WM_NAME type=COMPOUND_TEXT pattern=%1B%25G%1B%25%40 "
             "bytes=268435456")
      << QByteArray();
  // Written once the program's window is managed, so that the manager has no cause to write its
  // own list over it.
  QTest::newRow("forged client list of 2^24 windows")
      << QByteArray() << QByteArray("forge-client-list count=16777216");
}

void HostileDesktopTest::exitAnswersWhateverTheDesktopHolds() {
  QFETCH(QByteArray, before);
  QFETCH(QByteArray, after);
  PrivateDisplay display(QSize(1024, 768));
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  WindowHelper helper(display.Name().toLocal8Bit());
  QVERIFY(helper.Started());
  WindowHelper::Options options;
  options.netWmName.reset();
  options.wmName = "placeholder";
  const quint32 window = helper.Create(options);
  QVERIFY2(window != 0, helper.LastAnswer().constData());
  if (!before.isEmpty()) {
    const QByteArray answer =
        helper.Command(before.replace("%1 ", QByteArray::number(window) + ' '), 120000);
    QVERIFY2(answer.startsWith("ok"), answer.constData());
  }
  QTemporaryDir config;
  QuandrelProcess program(display, config.path());
  QVERIFY(program.Start() != 0);
  if (!after.isEmpty()) {
    const QByteArray answer = helper.Command(after, 60000);
    QVERIFY2(answer.startsWith("ok"), answer.constData());
  }

  RebuildWitness witness(display.Name());
  QVERIFY(witness.Ready());
  const qint64 peakBefore = PeakKiB(program.Pid());
  QVERIFY(peakBefore > 0);
  QElapsedTimer rebuild;
  rebuild.start();
  QVERIFY(program.Press(QStringLiteral("alt+w")));
  QVERIFY(WaitFor([&] { return witness.Begun(); }));
  QVERIFY(witness.Ping(program.Window()));
  const bool rebuilt = WaitFor([&] { return witness.Answered(); });
  qInfo("the rebuild took %lld ms", static_cast<long long>(rebuild.elapsed()));
  QVERIFY2(rebuilt, "the program did not get back to its event loop after the rebuild");
  const qint64 growth = PeakKiB(program.Pid()) - peakBefore;
  qInfo("the rebuild grew the peak by %lld KiB", static_cast<long long>(growth));
  QVERIFY2(growth < kMaxPeakGrowthKiB, qPrintable(QStringLiteral("%1 KiB").arg(growth)));

  // Two rebuilds and the exit, as fast as keys come: the exit waits behind both.
  QElapsedTimer exit;
  exit.start();
  QCOMPARE(display.Xdotool({QStringLiteral("key"), QStringLiteral("alt+w"), QStringLiteral("alt+w"),
                            QStringLiteral("alt+x")}),
           0);
  // A second is what the user is promised; the deadline is generous, to hold on a busy machine.
  const bool ended = program.KillAfter(ScaledMs(5000));
  qInfo("two rebuilds and the exit took %lld ms", static_cast<long long>(exit.elapsed()));
  QVERIFY2(ended, qPrintable(program.Ending()));
  QCOMPARE(program.ExitCode(), 0);
  QVERIFY(QFile::exists(config.filePath(QStringLiteral("Quandrel.ini"))));
}

QTEST_GUILESS_MAIN(HostileDesktopTest)
#include "HostileDesktopTest.moc"
