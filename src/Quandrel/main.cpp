#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

#include "Quandrel/CommandLine.h"
#include "cli/DesktopCommand.h"
#include "components/ImageFile.h"
#include "components/MessageBoxes.h"
#include "components/TApplication.h"
#include "desktops/DesktopChooser.h"
#include "testhide/TForm1.h"

namespace {

// Every size rendered from the scalable icon at build time, for the title bar and the taskbar
// to choose from.
QIcon BuiltInIcon() {
  QIcon icon;
  const QDir sizes(QStringLiteral(":/icons"));
  for (const QString& name : sizes.entryList(QDir::Files)) {
    // Read here rather than named to the icon, which would have the toolkit guess their format.
    icon.addPixmap(QPixmap::fromImage(ImageFile::Read(sizes.filePath(name))));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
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
  const DesktopChoice desktop = DesktopChooser::Choose(commandLine.Display().toStdString());
  if (!desktop.notice.empty()) std::fprintf(stderr, "Quandrel: %s\n", desktop.notice.c_str());
  // A request for the desktop from the command line is answered on the services chosen above,
  // before any toolkit object or settings file exists.
  if (const std::optional<int> status =
          DesktopCommand::Run(commandLine.Request(), desktop.refusal)) {
    return *status;
  }
  if (desktop.desktop.empty()) {
    std::fprintf(stderr, "Quandrel: %s\n", desktop.refusal.c_str());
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
  // A desktop that shows only part of its windows says so once, over the shown window.
  if (!desktop.notice.empty()) {
    QTimer::singleShot(0, form.get(), [&desktop] {
      MessageBoxes::ShowMessage(QString::fromStdString(desktop.notice));
    });
  }
  const int code = TApplication::exec();
  form.reset();
  return code;
}
