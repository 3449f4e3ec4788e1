// A stored placement restored on a display of two heads side by side (Xephyr with Xinerama on a
// private Xvfb), by the real program: a window stored on the right head comes back there, and
// one stored past the right edge comes back on the right head, cut to that head's width, not
// across both as the whole screen would allow.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <vector>

#include "ManagerRules.h"
#include "PlacementText.h"
#include "PrivateDisplay.h"
#include "QuandrelProcess.h"
#include "Wait.h"

namespace {

const QSize kScreen(1600, 600);
const std::vector<QRect> kHeads{QRect(0, 0, 800, 600), QRect(800, 0, 800, 600)};

QString StoredNormPos(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return QStringLiteral("<no file>");
  }
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith("NormPos=")) {
      return QString::fromUtf8(line.mid(8)).trimmed();
    }
  }
  return QStringLiteral("<missing>");
}

}  // namespace

class MonitorsTest : public QObject {
  Q_OBJECT

 private slots:
  void storedPlacementLandsOnAHead_data();
  void storedPlacementLandsOnAHead();
};

void MonitorsTest::storedPlacementLandsOnAHead_data() {
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<QRect>("outer");
  QTest::newRow("on the right head") << QByteArray("900,100,1495,459") << QRect(900, 100, 595, 359);
  QTest::newRow("past the right edge, wider than a head")
      << QByteArray("1580,100,2480,500") << QRect(800, 100, 800, 400);
}

void MonitorsTest::storedPlacementLandsOnAHead() {
  QFETCH(QByteArray, stored);
  QFETCH(QRect, outer);
  if (ManagerRules::SeesMonitorsThroughRandrOnly()) {
    QSKIP(
        "this window manager knows the monitors from RandR only, which gives it one monitor on "
        "this display of Xinerama heads");
  }
  QTemporaryDir config;
  QVERIFY(config.isValid());
  const QString ini = config.path() + QStringLiteral("/Quandrel.ini");
  {
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Window Position]\nShowCmd=1\nNormPos=" + stored + "\n");
  }
  PrivateDisplay display(kScreen, 0, kHeads);
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  QuandrelProcess program(display, config.path());
  QVERIFY2(program.Start() != 0, program.Output().constData());
  QVERIFY2(WaitFor([&] { return display.OuterRect(program.Window()) == outer; }),
           qPrintable(Describe(display.OuterRect(program.Window()))));
  QVERIFY(program.Exit());
  QCOMPARE(program.Finish(nullptr), 0);
  // What is saved is where the window was.
  QCOMPARE(StoredNormPos(ini), NormPos(outer));
}

QTEST_GUILESS_MAIN(MonitorsTest)
#include "MonitorsTest.moc"
