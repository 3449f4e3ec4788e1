// A stored placement restored on a display of two heads side by side, by the real program: a
// window stored on the right head comes back there, and one stored past the right edge comes back
// on the right head, cut to that head's width, not across both as the whole screen would allow.
// The heads are Xinerama's (Xephyr on a private Xvfb), or RandR 1.5 monitors on one Xvfb screen,
// which every window manager reads; where a manager's own rule then moves the window (see
// ManagerRules), the test expects that rule's outcome from the rectangle the program restored.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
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

// The rectangle moved by the least distance to lie wholly within area.
QRect MovedInto(QRect rect, const QRect& area) {
  if (rect.right() > area.right()) rect.moveRight(area.right());
  if (rect.left() < area.left()) rect.moveLeft(area.left());
  if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
  if (rect.top() < area.top()) rect.moveTop(area.top());
  return rect;
}

int Overlap(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.width() * common.height();
}

// Where the window manager's own rule moves a new window the program placed at outer on the RandR
// monitors. The program asks once more for a place that is not wholly on one monitor, which xfwm4
// then follows, but not for one wholly on a monitor xfwm4 does not know.
QRect ManagersLanding(const QRect& outer) {
  if (ManagerRules::KnowsOnlyMonitorsWithAnOutput() &&
      std::any_of(kHeads.begin(), kHeads.end() - 1,
                  [&](const QRect& head) { return head.contains(outer); })) {
    return MovedInto(outer, kHeads.back());
  }
  if (ManagerRules::KeepsNewWindowsOnOneMonitor()) {
    return MovedInto(
        outer, *std::max_element(kHeads.begin(), kHeads.end(), [&](const QRect& a, const QRect& b) {
          return Overlap(outer, a) < Overlap(outer, b);
        }));
  }
  return outer;
}

}  // namespace

class MonitorsTest : public QObject {
  Q_OBJECT

 private slots:
  void storedPlacementLandsOnAHead_data();
  void storedPlacementLandsOnAHead();
};

void MonitorsTest::storedPlacementLandsOnAHead_data() {
  QTest::addColumn<bool>("randr");
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<QRect>("outer");
  QTest::newRow("Xinerama heads, on the right head")
      << false << QByteArray("900,100,1495,459") << QRect(900, 100, 595, 359);
  QTest::newRow("Xinerama heads, past the right edge, wider than a head")
      << false << QByteArray("1580,100,2480,500") << QRect(800, 100, 800, 400);
  QTest::newRow("RandR monitors, on the left monitor")
      << true << QByteArray("100,100,695,459") << QRect(100, 100, 595, 359);
  QTest::newRow("RandR monitors, on the right monitor")
      << true << QByteArray("900,100,1495,459") << QRect(900, 100, 595, 359);
  QTest::newRow("RandR monitors, past the right edge, wider than a monitor")
      << true << QByteArray("1580,100,2480,500") << QRect(800, 100, 800, 400);
  QTest::newRow("RandR monitors, across both")
      << true << QByteArray("400,100,995,459") << QRect(400, 100, 595, 359);
}

void MonitorsTest::storedPlacementLandsOnAHead() {
  QFETCH(bool, randr);
  QFETCH(QByteArray, stored);
  QFETCH(QRect, outer);
  if (!randr && ManagerRules::SeesMonitorsThroughRandrOnly()) {
    QSKIP(
        "this window manager knows the monitors from RandR only, which gives it one monitor on "
        "this display of Xinerama heads");
  }
  if (randr) {
    outer = ManagersLanding(outer);
  }
  QTemporaryDir config;
  QVERIFY(config.isValid());
  const QString ini = config.path() + QStringLiteral("/Quandrel.ini");
  {
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Window Position]\nShowCmd=1\nNormPos=" + stored + "\n");
  }
  PrivateDisplay display(kScreen, 0, kHeads,
                         randr ? PrivateDisplay::Heads::Randr : PrivateDisplay::Heads::Xinerama);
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
