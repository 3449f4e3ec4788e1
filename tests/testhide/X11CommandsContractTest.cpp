// The shared contract of the form's commands (CommandsContract) on the X server of the pass,
// under its window manager.

#include <QtTest>

#include "CommandsContract.h"
#include "X11TestDesktop.h"
#include "components/TApplication.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  X11TestDesktop desktop;
  CommandsContract contract(desktop);
  return QTest::qExec(&contract, argc, argv);
}
