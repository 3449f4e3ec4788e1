// The shared contract of the form's commands (CommandsContract) on a headless KWin of the test's
// own, through KWin's Plasma window management protocol and its scripting.

#include <QtTest>
#include <cstdio>

#include "CommandsContract.h"
#include "PrivateKwin.h"
#include "ProtocolLog.h"
#include "XWaylandTestDesktop.h"
#include "components/TApplication.h"
#include "desktops/DesktopChooser.h"

int main(int argc, char** argv) {
  PrivateKwin kwin;
  if (!kwin.Ready()) {
    std::fprintf(stderr, "%s\n", qPrintable(kwin.Error()));
    return 1;
  }
  kwin.Enter();
  // Before the first connection, which the backend's is.
  ProtocolLog log;
  if (!log.Started()) {
    std::fputs("no file for the protocol log\n", stderr);
    return 1;
  }
  // As the program does at start-up: the backend is chosen before the application exists.
  if (DesktopChooser::Choose().desktop != "KWin") {
    std::fputs("the KWin backend was not selected\n", stderr);
    return 1;
  }
  TApplication application(argc, argv);
  log.ConnectionsMade();
  XWaylandTestDesktop desktop(kwin, &log, "org_kde_plasma_window");
  CommandsContract contract(desktop);
  return QTest::qExec(&contract, argc, argv);
}
