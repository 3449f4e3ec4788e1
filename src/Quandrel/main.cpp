#include <cstdio>
#include <memory>
#include <string>

#include "components/TApplication.h"
#include "platform/DisplayProbe.h"
#include "testhide/TForm1.h"

int main(int argc, char** argv) {
  // The window services are X11's, and the main window's placement talks to the X server about
  // the program's own window: the window goes through X too (XWayland in a Wayland session),
  // unless the user asked the toolkit for another platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  if (const std::string problem = DisplayProbe::Problem(); !problem.empty()) {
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
