#pragma once
// Whether the program runs in a Wayland session whose compositor lists every toplevel, decided
// once at start-up: then its window services are the Wayland ones and its own window goes
// through the toolkit's Wayland platform; otherwise everything stays on X11.

class WaylandSession {
 public:
  // Selects the Wayland backend when WAYLAND_DISPLAY names a compositor that offers the
  // wlroots foreign toplevel protocol and the user has not asked the toolkit for a platform
  // other than Wayland; answers whether it did. Call before the application object exists.
  static bool Select();
};
