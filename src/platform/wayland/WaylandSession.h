#pragma once
// Whether the program runs in a Wayland session whose compositor lists every window, decided
// once at start-up: then its window services are the Wayland ones and its own window goes
// through the toolkit's Wayland platform; otherwise everything stays on X11.

#include <memory>
#include <string>

class WaylandBackend;
class WlToplevels;

class WaylandSession {
 public:
  // Selects a Wayland backend when WAYLAND_DISPLAY names a compositor that lists every window
  // (KWin's Plasma window management, the wlroots foreign toplevel protocol, or GNOME Shell with
  // the program's extension on the session bus) and the user
  // has not asked the toolkit for a platform other than Wayland; answers whether it did. Call
  // before the application object exists.
  static bool Select();
  // What the user must be told once the window is up: a KWin that refused its window list to
  // this program, or a GNOME Shell without the program's extension, where the program then sees
  // only the XWayland windows. Empty when there is nothing.
  static const std::string& Refusal();
  // The wlroots backend over the list, with the owner source and the commands of the compositor
  // that serves it (sway's IPC for sway; XWayland's windows for labwc's owners; none elsewhere).
  static std::unique_ptr<WaylandBackend> Wlroots(std::unique_ptr<WlToplevels> toplevels);
};
