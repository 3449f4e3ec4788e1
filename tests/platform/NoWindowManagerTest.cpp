// The window commands on a bare X server, where no window manager runs: nothing can minimize a
// window there, and Close says so rather than report a minimize that never happens.

#include <QCoreApplication>
#include <QtTest>
#include <cstdio>
#include <memory>

#include "platform/WinApi.h"
#include "support/PrivateDisplay.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XProbe.h"

class NoWindowManagerTest : public QObject {
  Q_OBJECT

 public:
  explicit NoWindowManagerTest(PrivateDisplay& display) : display_(display) {}

 private slots:
  void initTestCase();
  void closeSaysThereIsNoMinimize();

 private:
  PrivateDisplay& display_;
};

void NoWindowManagerTest::initTestCase() {
  QVERIFY2(display_.Ready(), qPrintable(display_.Error()));
}

void NoWindowManagerTest::closeSaysThereIsNoMinimize() {
  WindowHelper helper(display_.Name().toLocal8Bit());
  QVERIFY2(helper.Started(), helper.LastAnswer().constData());
  XProbe probe;
  QVERIFY(probe.Connected());
  const HWND window = helper.CreateTitled("No manager to minimize it");
  QVERIFY(window != 0);
  // Mapped by its client alone.
  QVERIFY(WaitFor([&] { return probe.Viewable(window); }));

  SetLastError(ERROR_SUCCESS);
  QCOMPARE(CloseWindow(window), FALSE);
  QCOMPARE(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
  QVERIFY(probe.Viewable(window));

  // A window that has gone is gone here too.
  QVERIFY(helper.Destroy(window));
  QVERIFY(WaitFor([&] { return !probe.Exists(window); }));
  SetLastError(ERROR_SUCCESS);
  QCOMPARE(CloseWindow(window), FALSE);
  QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

int main(int argc, char** argv) {
  // The services' connection and the probe's go to $DISPLAY, set before either is opened.
  PrivateDisplay display(QSize(800, 600), 0, {}, PrivateDisplay::Heads::Xinerama,
                         PrivateDisplay::Manager::None);
  qputenv("DISPLAY", display.Name().toLocal8Bit());
  QCoreApplication application(argc, argv);
  NoWindowManagerTest test(display);
  return QTest::qExec(&test, argc, argv);
}

#include "NoWindowManagerTest.moc"
