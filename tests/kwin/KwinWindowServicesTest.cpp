// The window services on KDE Plasma's Wayland session (DesktopServicesTest) on a headless KWin
// of the test's own, listed and acted on through KWin's Plasma window management protocol and
// its scripting.

#include <QApplication>
#include <QtTest>
#include <cstdio>

#include "DesktopServicesTest.h"
#include "PrivateKwin.h"
#include "desktops/DesktopChooser.h"

int main(int argc, char** argv) {
  PrivateKwin kwin;
  if (!kwin.Ready()) {
    std::fprintf(stderr, "%s\n", qPrintable(kwin.Error()));
    return 1;
  }
  kwin.Enter();
  // As the program does at start-up: the backend is chosen before the application exists.
  const bool selected = DesktopChooser::Choose().desktop == "KWin";
  QApplication application(argc, argv);
  DesktopServicesTest test(selected, kwin, QStringLiteral("KWin"));
  return QTest::qExec(&test, argc, argv);
}
