// The shared contract of the form's commands (CommandsContract) on Windows' own window services.

#include <QApplication>
#include <QtTest>

#include "CommandsContract.h"
#include "WineTestDesktop.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  WineTestDesktop desktop;
  CommandsContract contract(desktop);
  return QTest::qExec(&contract, argc, argv);
}
