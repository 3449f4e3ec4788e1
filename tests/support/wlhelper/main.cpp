// quandrel-wlhelper: a separate Wayland-native client that makes real toplevels for the tests,
// driven by a line protocol on stdin/stdout (see WlHelperServer). Run it with
// QT_QPA_PLATFORM=wayland.
//
//   create <title>            -> ok <n>   (once the compositor has shown the window)
//   createmany <count> <title> -> ok <first> <last>   (small windows titled <title><n>, once
//                                                     the compositor has shown them all)
//   rename <n> <title>        -> ok
//   destroy <n>               -> ok       (once the window is gone on the client's side)
//   sync                      -> ok       (once the compositor has handled what the helper sent,
//                                          answers to what it was sent included)
//   pid                       -> ok <pid>
// Titles are percent-encoded. Each answer is "ok ..." or "err <text>", behind the command's tag
// when it had one (see HelperTag). The one argument is the most a command may take in
// milliseconds (20 s when missing): the test gives the helper less than it waits itself.

#include <QApplication>

#include "WlHelperServer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  bool given = false;
  const int limitMs = QApplication::arguments().value(1).toInt(&given);
  WlHelperServer server(given && limitMs > 0 ? limitMs : 20000);
  return QApplication::exec();
}
