// The shared contract of the form's commands (CommandsContract) on a headless GNOME Shell of the
// test's own, through Quandrel's shell extension, which lets this test's executable and the
// program call it.

#include <QFileInfo>
#include <QtTest>
#include <cstdio>

#include "CommandsContract.h"
#include "PrivateGnomeShell.h"
#include "Wait.h"
#include "XWaylandTestDesktop.h"
#include "components/TApplication.h"
#include "desktops/DesktopChooser.h"
#include "platform/wayland/gnome/GnomeWindows.h"

namespace {

// mutter does not follow an X11 pager's activation: the extension's, as listed, it does.
bool ActivateListed(const QByteArray& title) {
  return WaitFor([&] {
    std::unique_ptr<GnomeWindows> windows = GnomeWindows::Open();
    if (!windows) return false;
    for (const HWND handle : windows->Handles()) {
      if (windows->Find(handle)->title == title.toStdString()) {
        return windows->Activate(handle) == GnomeWindows::Answer::kDone;
      }
    }
    return false;
  });
}

}  // namespace

int main(int argc, char** argv) {
  // The extension answers this executable (the form's backend) and the program run from the
  // command line.
  PrivateGnomeShell shell({QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                           QFileInfo(QStringLiteral(QUANDREL_PROGRAM)).canonicalFilePath()});
  if (!shell.Ready()) {
    std::fprintf(stderr, "%s\n", qPrintable(shell.Error()));
    return 1;
  }
  shell.Enter();
  // As the program does at start-up: the backend is chosen before the application exists.
  if (DesktopChooser::Choose().desktop != "GNOME Shell") {
    std::fputs("the GNOME backend was not selected\n", stderr);
    return 1;
  }
  TApplication application(argc, argv);
  XWaylandTestDesktop desktop(shell, nullptr, QByteArray(), ActivateListed);
  CommandsContract contract(desktop);
  return QTest::qExec(&contract, argc, argv);
}
