// The program's window requests from the command line on a private headless KWin that grants its
// window list as KWin's own rule does: to the program its desktop file names.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "DesktopCommandLineTest.h"
#include "PrivateKwin.h"

int main(int argc, char** argv) {
  QTemporaryDir data;
  const QString program = QFileInfo(QStringLiteral(QUANDREL_PROGRAM)).canonicalFilePath();
  QDir().mkpath(data.path() + QStringLiteral("/applications"));
  QFile grant(data.path() + QStringLiteral("/applications/quandrel-under-test.desktop"));
  const QByteArray text =
      "[Desktop Entry]\nType=Application\nName=Quandrel\nExec=" + program.toUtf8() +
      "\nX-KDE-Wayland-Interfaces=org_kde_plasma_window_management\n";
  if (!data.isValid() || !grant.open(QIODevice::WriteOnly) || grant.write(text) != text.size()) {
    std::fputs("no desktop file for the grant\n", stderr);
    return 1;
  }
  grant.close();
  PrivateKwin kwin(true, data.path());
  QCoreApplication application(argc, argv);
  // KWin simplifies the white space of every caption, and lets a program put a window anywhere.
  DesktopCommandLineTest test(
      kwin, [](const QByteArray& title) { return QString::fromUtf8(title).simplified(); }, false);
  return QTest::qExec(&test, argc, argv);
}
