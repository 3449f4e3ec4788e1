// A save is all or nothing: the real program, ended with "E&xit" and killed at random moments
// around its save, leaves either the whole old settings file or the whole new one, and a
// temporary file that a kill left behind is gone after the next save.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <random>

#include "ChildProcess.h"
#include "PrivateDisplay.h"
#include "QuandrelProcess.h"
#include "Wait.h"

namespace {

// The kills are spread evenly over the span, one at a random moment within each of kKills equal
// slices, so no two are more than two slices apart: 40 stratified kills leave no wider gap than
// 100 purely random ones typically do, at less than half the cost of starting the program.
constexpr int kKills = 40;

// Every value spelled otherwise than the program writes it, so that a file holding keys of
// both runs cannot pass for either.
const QByteArray kOld =
    "[Window Position]\n"
    "Flags=$0\n"
    "ShowCmd=0x1\n"
    "PixelsPerInch=$60\n"
    "MinMaxPos(1024x768)=-1, -1, -1, -1\n"
    "MinMaxPos=-1 -1 -1 -1\n"
    "NormPos(1024x768)=200 , 130, 800,500\n"
    "NormPos=200 130 800 500\n"
    "Visible=0\n"
    "HeaderControl1_Left=$0\n"
    "Sections.Count=$3\n"
    "Xpos_Text='12'\n"
    "YPos_Text= 34\n"
    "\n"
    "[Window Position.HeaderControl1_Sections]\n"
    "Item0_Alignment=taleftjustify\nItem0_AllowClick=true\nItem0_AutoSize=false\n"
    "Item0_BiDiMode=bdlefttoright\nItem0_MaxWidth=$2710\nItem0_MinWidth=$0\n"
    "Item0_ParentBiDiMode=true\nItem0_Style=hstext\nItem0_Text= Window Title \n"
    "Item0_Width=$13E\n"
    "Item1_Alignment=taleftjustify\nItem1_AllowClick=true\nItem1_AutoSize=false\n"
    "Item1_BiDiMode=bdlefttoright\nItem1_MaxWidth=$2710\nItem1_MinWidth=$0\n"
    "Item1_ParentBiDiMode=true\nItem1_Style=hstext\nItem1_Text= Window Handle \n"
    "Item1_Width=$64\n"
    "Item2_Alignment=taleftjustify\nItem2_AllowClick=true\nItem2_AutoSize=false\n"
    "Item2_BiDiMode=bdlefttoright\nItem2_MaxWidth=$2710\nItem2_MinWidth=$0\n"
    "Item2_ParentBiDiMode=true\nItem2_Style=hstext\nItem2_Text= Owner Application \n"
    "Item2_Width=$96\n";

}  // namespace

class SaveKillTest : public QObject {
  Q_OBJECT

 private slots:
  void killedSaveLeavesTheOldOrTheNewFile();

 private:
  bool WriteOld();
  // Starts pressing Alt+X ("E&xit") on the program's window and returns at once, so that the
  // time to a kill counts from before the key reaches the program.
  void StartExit(QProcess& xdotool, const PrivateDisplay& display, quint32 window);
  QByteArray Read() const;
  QStringList Temporaries() const;
  QString IniPath() const { return config_.path() + QStringLiteral("/Quandrel.ini"); }

  QTemporaryDir config_;
};

bool SaveKillTest::WriteOld() {
  QFile file(IniPath());
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(kOld) == kOld.size();
}

void SaveKillTest::StartExit(QProcess& xdotool, const PrivateDisplay& display, quint32 window) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display.Name());
  xdotool.setProcessEnvironment(environment);
  TieToTest(xdotool);
  xdotool.start(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                 QString::number(window), QStringLiteral("key"), QStringLiteral("alt+x")});
}

QByteArray SaveKillTest::Read() const {
  QFile file(IniPath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList SaveKillTest::Temporaries() const {
  return QDir(config_.path()).entryList({QStringLiteral("Quandrel.ini.tmp*")}, QDir::Files);
}

void SaveKillTest::killedSaveLeavesTheOldOrTheNewFile() {
  PrivateDisplay display(QSize(1024, 768));
  QVERIFY2(display.Ready(), qPrintable(display.Error()));

  // An undisturbed run gives the new file and how long an exit takes from the key press.
  QVERIFY(WriteOld());
  qint64 exitMs = 0;
  {
    QuandrelProcess program(display, config_.path());
    QVERIFY(program.Start() != 0);
    QElapsedTimer clock;
    clock.start();
    QProcess xdotool;
    StartExit(xdotool, display, program.Window());
    QCOMPARE(program.Finish(nullptr), 0);
    exitMs = clock.elapsed();
    QVERIFY(xdotool.waitForFinished(ScaledMs(30000)));
  }
  const QByteArray written = Read();
  QVERIFY(written.contains("Visible=1\n"));
  QVERIFY(written != kOld);

  std::mt19937 random(20261215);
  int old = 0;
  int renewed = 0;
  int leftovers = 0;
  QStringList mixed;
  for (int i = 0; i < kKills; ++i) {
    QVERIFY(WriteOld());
    QuandrelProcess program(display, config_.path());
    QVERIFY(program.Start() != 0);
    // Anywhere from the key press to a little past the end of an undisturbed exit, within this
    // kill's own slice of that span.
    const qint64 span = exitMs * 5 / 4 + 1;
    const qint64 slice = span * i / kKills;
    const qint64 width = std::max<qint64>(1, span * (i + 1) / kKills - slice);
    const int delay = static_cast<int>(slice + static_cast<qint64>(random() % width));
    QProcess xdotool;
    StartExit(xdotool, display, program.Window());
    program.KillAfter(delay);
    QVERIFY(xdotool.waitForFinished(ScaledMs(30000)));
    const QByteArray content = Read();
    if (content == kOld) {
      ++old;
    } else if (content == written) {
      ++renewed;
    } else {
      mixed << QStringLiteral("kill %1 after %2 ms:\n%3").arg(i).arg(delay).arg(content);
    }
    if (!Temporaries().isEmpty()) {
      ++leftovers;
    }
  }
  qInfo(
      "%d kills within %lld ms of the key press: %d old files, %d new, %d mixed; %d kills left "
      "a temporary file",
      kKills, exitMs * 5 / 4, old, renewed, static_cast<int>(mixed.size()), leftovers);
  QVERIFY2(mixed.isEmpty(), qPrintable(mixed.join(u'\n')));
  // The kills fell both before and after the save's one moment.
  QVERIFY(old > 0);
  QVERIFY(renewed > 0);

  // The next save removes whatever temporary file a kill left.
  QVERIFY(WriteOld());
  QuandrelProcess program(display, config_.path());
  QVERIFY(program.Start() != 0);
  QVERIFY(program.Exit());
  QCOMPARE(program.Finish(nullptr), 0);
  QCOMPARE(Read(), written);
  QCOMPARE(Temporaries(), QStringList());
}

QTEST_GUILESS_MAIN(SaveKillTest)
#include "SaveKillTest.moc"
