#include "platform/wayland/WaylandSession.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/wayland/CompositorPeer.h"
#include "platform/wayland/GnomeBackend.h"
#include "platform/wayland/GnomeWindows.h"
#include "platform/wayland/KwinBackend.h"
#include "platform/wayland/KwinWindows.h"
#include "platform/wayland/SwayCommands.h"
#include "platform/wayland/SwayOwners.h"
#include "platform/wayland/WaylandBackend.h"
#include "platform/wayland/WlConnection.h"
#include "platform/wayland/WlToplevels.h"
#include "platform/wayland/XwaylandOwners.h"

namespace {

std::string& RefusalText() {
  static std::string text;
  return text;
}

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

bool WaylandSession::Select() {
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
  // An explicit choice of the user's wins; one of another platform keeps X11.
  const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
  if (!asked.isEmpty() && !asked.startsWith("wayland")) return false;
  WlConnection::WatchToolkitConnection();
  KwinWindows::Offer offer = KwinWindows::Offer::kNotKwin;
  if (std::unique_ptr<KwinWindows> windows = KwinWindows::Open(0, &offer)) {
    if (asked.isEmpty()) qputenv("QT_QPA_PLATFORM", "wayland");
    WindowBackend::Select(std::make_unique<KwinBackend>(std::move(windows)));
    return true;
  }
  if (std::unique_ptr<WlToplevels> toplevels = WlToplevels::Open()) {
    if (asked.isEmpty()) qputenv("QT_QPA_PLATFORM", "wayland");
    WindowBackend::Select(Wlroots(std::move(toplevels)));
    return true;
  }
  if (std::unique_ptr<GnomeWindows> windows = GnomeWindows::Open()) {
    if (asked.isEmpty()) qputenv("QT_QPA_PLATFORM", "wayland");
    WindowBackend::Select(std::make_unique<GnomeBackend>(std::move(windows)));
    return true;
  }
  if (GnomeWindows::ShellRuns()) {
    RefusalText() =
        "GNOME Shell lists its windows to Quandrel only through Quandrel's shell extension "
        "(" QUANDREL_EXTENSION_UUID
        "), which the package installs in "
        "/usr/share/gnome-shell/extensions: enable it with \"gnome-extensions "
        "enable " QUANDREL_EXTENSION_UUID
        "\", then log out and in again, since the shell loads "
        "extensions only as it starts. Without it Quandrel lists only the XWayland windows.";
    std::fprintf(stderr, "Quandrel: %s\n", RefusalText().c_str());
  } else if (offer == KwinWindows::Offer::kRefused) {
    RefusalText() =
        "KWin grants its list of windows only to a program whose desktop file names it: an "
        "installed file in /usr/share/applications or " +
        UserApplications() +
        " with X-KDE-Wayland-Interfaces=org_kde_plasma_window_management and " + ExecLine() +
        ". Without it Quandrel lists only the XWayland windows.";
    std::fprintf(stderr, "Quandrel: %s\n", RefusalText().c_str());
  }
  return false;
}

// sway's IPC gives owners, frames, moves and its scratchpad; labwc has no channel of its own, and
// its XWayland windows' owners come from XWayland itself. The compositor is the program at the
// list's socket, not what the environment names: a SWAYSOCK inherited from a sway session must not
// be taken for the compositor's.
std::unique_ptr<WaylandBackend> WaylandSession::Wlroots(std::unique_ptr<WlToplevels> toplevels) {
  const std::string compositor = CompositorPeer::Name(toplevels->FileDescriptor());
  if (compositor == "sway") {
    return std::make_unique<WaylandBackend>(std::move(toplevels), std::make_unique<SwayOwners>(),
                                            std::make_unique<SwayCommands>());
  }
  if (compositor == "labwc") {
    return std::make_unique<WaylandBackend>(std::move(toplevels),
                                            std::make_unique<XwaylandOwners>());
  }
  return std::make_unique<WaylandBackend>(std::move(toplevels));
}

const std::string& WaylandSession::Refusal() {
  return RefusalText();
}
