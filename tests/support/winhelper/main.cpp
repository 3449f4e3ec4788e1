// quandrel-winhelper: a separate process that makes real top-level windows for the tests, driven
// by a line protocol on stdin/stdout (see HelperServer).
//
//   create [net=T] [wm=T] [wmtype=STRING|UTF8_STRING|COMPOUND_TEXT] [map=1] [override=0]
//          [x=100 y=100 w=200 h=150] [gravity=nw|static] [pid=1]   -> ok <id>
//   count N [prefix=T] [map=1] ...                                   -> ok <id> <id> ...
//   qt [title=T] [x= y= w= h=]                                       -> ok <id>
//   rename <id> [net=T] [wm=T] [wmtype=...]    map <id>    unmap <id> (withdraw)
//   raise <id>    destroy <id>    own <id> selection=T    retain    pid -> ok <pid>    sync    quit
//   activate <id> (asks for the window's activation as a pager does)
//   clipboard text=T (the helper owns the clipboard, holding the text)
//   fill <id> property=T type=T pattern=T bytes=N (an 8-bit property of N bytes, the pattern
//   repeated) forge-client-list count=N (the root's _NET_CLIENT_LIST: N ids of no window)
// Values marked T are percent-encoded. Each answer comes once the X server has processed the
// command: "ok ..." or "err <text>", behind the command's tag when it had one ("#4 sync" is
// answered "#4 ok", see HelperTag).

#include <QApplication>
#include <cstdio>

#include "HelperServer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  HelperServer server;
  if (!server.Ready()) {
    std::fputs("err cannot reach the X server\n", stdout);
    return 1;
  }
  return QApplication::exec();
}
