#include "platform/wayland/kwin/KwinGrant.h"

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>
#include <system_error>

namespace {

// Where the user's own desktop files go: $XDG_DATA_HOME/applications, ~/.local/share/applications
// where it is unset or not absolute, as the base directory rules say.
std::string UserApplications() {
  const QByteArray data = qgetenv("XDG_DATA_HOME");
  if (data.startsWith('/')) return data.toStdString() + "/applications";
  const QByteArray home = qgetenv("HOME");
  return (home.isEmpty() ? std::string("~") : home.toStdString()) + "/.local/share/applications";
}

// This program's absolute path as an Exec= line needs it, quoted where it holds a character the
// desktop entry rules reserve.
std::string ExecLine() {
  std::error_code error;
  const std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error || path.empty()) return "Exec=<this program's absolute path>";
  if (path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos) return "Exec=" + path;
  std::string quoted = "Exec=\"";
  for (const char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

std::string KwinGrant::Refusal() {
  return "KWin grants its list of windows only to a program whose desktop file names it: an "
         "installed file in /usr/share/applications or " +
         UserApplications() +
         " with X-KDE-Wayland-Interfaces=org_kde_plasma_window_management and " + ExecLine() +
         ". Without it Quandrel lists only the XWayland windows.";
}
