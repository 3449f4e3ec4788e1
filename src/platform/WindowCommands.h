#pragma once
// Showing and minimizing another program's window through its window manager. Every command
// costs one round trip to the X server (a read of the window's state, or the check after a
// message to the window manager); none waits for the window manager or the window's program.

#include <xcb/xcb.h>

class XConnection;

class WindowCommands {
 public:
  struct Outcome {
    bool ok = false;
    bool wasVisible = false;
  };

  // SW_SHOW: a withdrawn window is mapped; a normal one is mapped, raised and activated; an
  // iconic one stays iconic. SW_HIDE withdraws the window as ICCCM has a client do it.
  static Outcome Show(const XConnection& x, xcb_window_t window, int command);
  // Asks the window manager to iconify the window (ICCCM WM_CHANGE_STATE to IconicState).
  static bool Iconify(const XConnection& x, xcb_window_t window);
};
