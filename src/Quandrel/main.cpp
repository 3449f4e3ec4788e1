#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <QDir>
#include <QIcon>
#include <QStringList>
#include <QTimer>

#include "Quandrel/CommandLine.h"
#include "cli/DesktopCommand.h"
#include "components/MessageBoxes.h"
#include "components/TApplication.h"
#ifndef _WIN32
#include "platform/DisplayProbe.h"
#include "platform/wayland/WaylandSession.h"
#endif
#include "testhide/TForm1.h"

namespace {

// Every size rendered from the scalable icon at build time, for the title bar and the taskbar
// to choose from.
QIcon BuiltInIcon() {
  QIcon icon;
  const QDir sizes(QStringLiteral(":/icons"));
  for (const QString& name : sizes.entryList(QDir::Files)) {
    icon.addFile(sizes.filePath(name));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
  // The X library writes to its server without shielding the write from SIGPIPE: a server that
  // goes away between its check of the connection and the write would end the program silently
  // by that signal. Ignored, the write fails instead, and the loss is reported like any other:
  // a message on standard error and status 1.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // Read before any display is touched, so that --help and --version answer where none is, and
  // a mistyped option never opens the window.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments.append(QString::fromLocal8Bit(argv[i]));
  }
  const CommandLine commandLine(arguments);
  if (const std::optional<int> status = commandLine.Answer()) {
    return *status;
  }
  // The toolkit takes -platform and -display over the environment; the platform choice below
  // and the display probe read the environment, so they are told the same.
  if (!commandLine.Platform().isEmpty()) {
    qputenv("QT_QPA_PLATFORM", commandLine.Platform().toLocal8Bit());
  }
#ifndef _WIN32
  if (!commandLine.Display().isEmpty()) {
    qputenv("DISPLAY", commandLine.Display().toLocal8Bit());
  }
  // A Wayland session whose compositor lists every toplevel gets the Wayland window services,
  // and the program's own window goes through the toolkit's Wayland platform to match.
  const bool wayland = WaylandSession::Select();
  // Otherwise the window services are X11's, and the main window's placement talks to the X
  // server about the program's own window: the window goes through X too (XWayland in a
  // Wayland session), unless the user asked the toolkit for another platform.
  if (!wayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  const std::string problem = wayland ? std::string() : DisplayProbe::Problem();
#else
  const std::string problem;
#endif
  // A request for the desktop from the command line is answered on the services chosen above,
  // before any toolkit object or settings file exists.
  if (const std::optional<int> status = DesktopCommand::Run(commandLine.Request(), problem)) {
    return *status;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "Quandrel: %s\n", problem.c_str());
    return 1;
  }
  TApplication application(argc, argv);
  // The title names the program's class and its message boxes; the main window keeps its own
  // caption, so Qt's application display name is left alone.
  TApplication::setApplicationName(QStringLiteral("Quandrel"));
  // Ties the window to its desktop entry: the Wayland app id, and the name docks match on.
  TApplication::setDesktopFileName(QStringLiteral(QUANDREL_APP_ID));
  // The installed icon, built into the program so that a build tree shows it too; an icon the
  // user gave with -qwindowicon stays.
  if (TApplication::windowIcon().isNull()) {
    TApplication::setWindowIcon(BuiltInIcon());
  }
  auto form = std::make_unique<TForm1>();
  form->show();
#ifndef _WIN32
  // A desktop that shows only part of its windows says so once, over the shown window.
  if (const std::string& refusal = WaylandSession::Refusal(); !refusal.empty()) {
    QTimer::singleShot(0, form.get(),
                       [&refusal] { MessageBoxes::ShowMessage(QString::fromStdString(refusal)); });
  }
#endif
  const int code = TApplication::exec();
  form.reset();
  return code;
}
