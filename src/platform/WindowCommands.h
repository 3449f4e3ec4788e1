#pragma once
// Showing and minimizing another program's window through its window manager. Every command
// costs one round trip to the X server (a read of the window's state, or the check after a
// message to the window manager); none waits for the window manager or the window's program.

#include <xcb/xcb.h>

#include "platform/WindowBackend.h"

class XConnection;

class WindowCommands {
 public:
  struct Result {
    WindowBackend::Outcome outcome = WindowBackend::Outcome::kGone;
    bool wasVisible = false;
  };

  // A withdrawn window is mapped; a normal one is mapped, raised and activated; an iconic one
  // stays iconic. With withdraw, the window is withdrawn as ICCCM has a client do it.
  static Result Show(const XConnection& x, xcb_window_t window, bool withdraw);
  // Asks the window manager to iconify the window (ICCCM WM_CHANGE_STATE to IconicState).
  static WindowBackend::Outcome Iconify(const XConnection& x, xcb_window_t window);
};
