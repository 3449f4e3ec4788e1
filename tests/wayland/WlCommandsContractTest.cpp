// The shared contract of the form's commands (CommandsContract) on the pass's headless sway,
// through the foreign toplevel protocol.

#include <QtTest>
#include <cstdio>

#include "CommandsContract.h"
#include "ProtocolLog.h"
#include "SwayTestDesktop.h"
#include "components/TApplication.h"
#include "desktops/DesktopChooser.h"

int main(int argc, char** argv) {
  // Before the first connection, which the backend's is.
  ProtocolLog log;
  if (!log.Started()) {
    std::fputs("no file for the protocol log\n", stderr);
    return 1;
  }
  // As the program does at start-up: the backend is chosen before the application exists.
  if (DesktopChooser::Choose().desktop != "wlroots") {
    std::fputs("the Wayland backend was not selected\n", stderr);
    return 1;
  }
  TApplication application(argc, argv);
  log.ConnectionsMade();
  SwayTestDesktop desktop(log);
  CommandsContract contract(desktop);
  return QTest::qExec(&contract, argc, argv);
}
