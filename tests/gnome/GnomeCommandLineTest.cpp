// The program's window requests from the command line on a private headless GNOME Shell, through
// Quandrel's extension, which lets the program in.
#include <QCoreApplication>
#include <QFileInfo>
#include <QtTest>

#include "DesktopCommandLineTest.h"
#include "PrivateGnomeShell.h"

int main(int argc, char** argv) {
  PrivateGnomeShell shell({QFileInfo(QStringLiteral(QUANDREL_PROGRAM)).canonicalFilePath()});
  QCoreApplication application(argc, argv);
  // mutter takes no X11 title that is no UTF-8, and keeps part of every window on a monitor.
  const auto shown = [](const QByteArray& title) {
    const QString text = QString::fromUtf8(title);
    return text.toUtf8() == title ? text : QString();
  };
  DesktopCommandLineTest test(shell, shown, true);
  return QTest::qExec(&test, argc, argv);
}
