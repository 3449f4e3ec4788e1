#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "cli/DesktopRequest.h"

// The program's command line, read before anything else: --help and --version are answered
// without a display, and a mistyped option is refused before a window could appear. The
// toolkit's own options (-platform, -display, -style, -session, ...) pass through to it.
class CommandLine {
 public:
  explicit CommandLine(const QStringList& arguments);

  // The exit status when the program ends here (0 after --help or --version, 2 after a wrong
  // argument), having written its answer; nullopt when the window is to be opened.
  std::optional<int> Answer() const;
  // The values the toolkit will take from -platform and -display, empty when not given: the
  // program's own choice of platform and its display probe must look where the toolkit looks.
  const QString& Platform() const { return platform_; }
  const QString& Display() const { return display_; }
  // What the command line asks of the desktop instead of the window (DesktopCommand answers it).
  const DesktopRequest& Request() const { return request_; }

  // The texts of --help and --version.
  static QString HelpText();
  static QString VersionText();

 private:
  QString error_;
  bool help_ = false;
  bool version_ = false;
  QString platform_;
  QString display_;
  DesktopRequest request_;
};
