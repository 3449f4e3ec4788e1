#include "desktops/DesktopChooser.h"

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <memory>

#include "platform/WindowBackend.h"

#ifdef _WIN32
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32FontEngine.h"
#else
#include <csignal>

#include "platform/wayland/WlConnection.h"
#include "platform/wayland/gnome/GnomeBackend.h"
#include "platform/wayland/gnome/GnomeWindows.h"
#include "platform/wayland/kwin/KwinBackend.h"
#include "platform/wayland/kwin/KwinGrant.h"
#include "platform/wayland/kwin/KwinWindows.h"
#include "platform/wayland/wlroots/WlToplevels.h"
#include "platform/wayland/wlroots/WlrootsCompositor.h"
#include "platform/x11/DisplayProbe.h"
#include "platform/x11/X11Backend.h"
#endif

namespace {

// What a desktop's opening tells: its backend, or nothing, with what the user must know.
struct Opening {
  std::unique_ptr<WindowBackend> backend;
  std::string notice;   // the desktop runs but shows the program only part of its windows
  std::string refusal;  // the desktop cannot be reached at all
};

struct Desktop {
  const char* name;
  // The toolkit platform the own window must go through; empty leaves the toolkit's choice.
  const char* toolkitPlatform;
  // Whether the desktop is worth asking in this session.
  bool (*applies)();
  Opening (*open)();
};

#ifdef _WIN32

bool Always() {
  return true;
}

Opening OpenWindows() {
  return {std::make_unique<Win32Backend>(), {}, {}};
}

constexpr std::array kDesktops{
    Desktop{"Windows", "", &Always, &OpenWindows},
};

#else

// A Wayland session, unless the user asked the toolkit for a platform other than Wayland; the
// toolkit's own connection is watched before the first of the program's is made.
bool WaylandApplies() {
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
  const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
  if (!asked.isEmpty() && !asked.startsWith("wayland")) return false;
  static const bool watched = (WlConnection::WatchToolkitConnection(), true);
  return watched;
}

bool Always() {
  return true;
}

Opening OpenKwin() {
  KwinWindows::Offer offer = KwinWindows::Offer::kNotKwin;
  if (std::unique_ptr<KwinWindows> windows = KwinWindows::Open(0, &offer)) {
    return {std::make_unique<KwinBackend>(std::move(windows)), {}, {}};
  }
  return {
      nullptr, offer == KwinWindows::Offer::kRefused ? KwinGrant::Refusal() : std::string(), {}};
}

Opening OpenWlroots() {
  if (std::unique_ptr<WlToplevels> toplevels = WlToplevels::Open()) {
    return {WlrootsCompositor::Backend(std::move(toplevels)), {}, {}};
  }
  return {};
}

Opening OpenGnome() {
  if (std::unique_ptr<GnomeWindows> windows = GnomeWindows::Open()) {
    return {std::make_unique<GnomeBackend>(std::move(windows)), {}, {}};
  }
  return {
      nullptr, GnomeWindows::ShellRuns() ? GnomeWindows::MissingExtension() : std::string(), {}};
}

// The X server DISPLAY names, XWayland's in a Wayland session none of whose compositors above
// lists every window to the program.
Opening OpenX11() {
  if (std::string problem = DisplayProbe::Problem(); !problem.empty()) {
    return {nullptr, {}, std::move(problem)};
  }
  return {std::make_unique<X11Backend>(), {}, {}};
}

constexpr std::array kDesktops{
    Desktop{"KWin", "wayland", &WaylandApplies, &OpenKwin},
    Desktop{"wlroots", "wayland", &WaylandApplies, &OpenWlroots},
    Desktop{"GNOME Shell", "wayland", &WaylandApplies, &OpenGnome},
    Desktop{"X11", "xcb", &Always, &OpenX11},
};

#endif

}  // namespace

DesktopChoice DesktopChooser::Choose(const std::string& display) {
#ifndef _WIN32
  // The X library writes to its server without shielding the write from SIGPIPE: a server that
  // goes away between its check of the connection and the write would end the program silently
  // by that signal. Ignored, the write fails instead, and the loss is reported like any other:
  // a message on standard error and status 1.
  std::signal(SIGPIPE, SIG_IGN);
  if (!display.empty()) qputenv("DISPLAY", QByteArray::fromStdString(display));
#else
  (void)display;
#endif
  DesktopChoice choice;
  // The platform of the desktop whose notice stands: a desktop of the same platform that opens
  // after it shows every window, and the notice no longer applies.
  std::string noticePlatform;
  for (const Desktop& desktop : kDesktops) {
    if (!desktop.applies()) continue;
    Opening opening = desktop.open();
    // A later desktop's word on the program's partial view is the one that stands: the last
    // asked is the one whose session this is.
    if (!opening.notice.empty()) {
      choice.notice = std::move(opening.notice);
      noticePlatform = desktop.toolkitPlatform;
    }
    if (!opening.backend) {
      if (!opening.refusal.empty()) choice.refusal = std::move(opening.refusal);
      continue;
    }
    if (noticePlatform == desktop.toolkitPlatform) choice.notice.clear();
    if (desktop.toolkitPlatform[0] != '\0' && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", desktop.toolkitPlatform);
    }
    WindowBackend::Select(std::move(opening.backend));
    choice.desktop = desktop.name;
    choice.refusal.clear();
    return choice;
  }
  if (choice.refusal.empty()) choice.refusal = "no desktop of Quandrel's answers here";
  return choice;
}
