#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "components/TApplication.h"
#include "platform/DisplayProbe.h"
#include "platform/wayland/WaylandSession.h"
#include "testhide/TForm1.h"

int main(int argc, char** argv) {
  // The X library writes to its server without shielding the write from SIGPIPE: a server that
  // goes away between its check of the connection and the write would end the program silently
  // by that signal. Ignored, the write fails instead, and the loss is reported like any other:
  // a message on standard error and status 1.
  std::signal(SIGPIPE, SIG_IGN);
  // A Wayland session whose compositor lists every toplevel gets the Wayland window services,
  // and the program's own window goes through the toolkit's Wayland platform to match.
  const bool wayland = WaylandSession::Select();
  // Otherwise the window services are X11's, and the main window's placement talks to the X
  // server about the program's own window: the window goes through X too (XWayland in a
  // Wayland session), unless the user asked the toolkit for another platform.
  if (!wayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  if (const std::string problem = wayland ? std::string() : DisplayProbe::Problem();
      !problem.empty()) {
    std::fprintf(stderr, "Quandrel: %s\n", problem.c_str());
    return 1;
  }
  TApplication application(argc, argv);
  // The title names the program's class and its message boxes; the main window keeps its own
  // caption, so Qt's application display name is left alone.
  TApplication::setApplicationName(QStringLiteral("Quandrel"));
  auto form = std::make_unique<TForm1>();
  form->show();
  const int code = TApplication::exec();
  form.reset();
  return code;
}
