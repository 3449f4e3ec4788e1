// The shared contract of the form's commands (CommandsContract) on a desktop made of a table,
// without any display: the form's own rules, at the speed of a unit test.

#include <QtTest>

#include "CommandsContract.h"
#include "FakeTestDesktop.h"
#include "components/TApplication.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before anything asks for the desktop.
  FakeTestDesktop desktop;
  TApplication application(argc, argv);
  CommandsContract contract(desktop);
  return QTest::qExec(&contract, argc, argv);
}
