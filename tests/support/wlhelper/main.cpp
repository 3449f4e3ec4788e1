// quandrel-wlhelper: a separate Wayland-native client that makes real toplevels for the tests,
// driven by a line protocol on stdin/stdout (see WlHelperServer). Run it with
// QT_QPA_PLATFORM=wayland.
//
//   create <title>            -> ok <n>   (once the compositor has shown the window)
//   rename <n> <title>        -> ok
//   destroy <n>               -> ok       (once the window is gone on the client's side)
//   pid                       -> ok <pid>
// Titles are percent-encoded. Each answer is "ok ..." or "err <text>".

#include <QApplication>

#include "WlHelperServer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  WlHelperServer server;
  return QApplication::exec();
}
