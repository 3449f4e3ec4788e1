#pragma once
// Showing and minimizing another program's window through its window manager. Every command
// costs one round trip to the X server (a read of the window's state, or the check after a
// message to the window manager); none waits for the window's program, and only a confirmed
// iconify of a window the manager says it will not iconify waits, briefly, for the manager.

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
  // The same request, and whether it iconified the window. kNotOffered where no window manager
  // runs. A normal window whose _NET_WM_ALLOWED_ACTIONS leave minimize out may be iconified all
  // the same (fluxbox, xfwm4, marco and metacity do) or not (openbox, kwin, icewm, mutter): its
  // state tells, once the manager has had kAnswerMs to answer; kRefused when it is not iconic
  // by then. Any other window is done once asked: its manager allows the request, or manages it
  // not at all (a withdrawn or override-redirect window), and gives no answer to wait for.
  static WindowBackend::Outcome IconifyConfirmed(const XConnection& x, xcb_window_t window);

  // How long the manager's answer to an iconify it said it would not allow is awaited. A manager
  // that does it all the same answers within milliseconds.
  static constexpr int kAnswerMs = 1000;
};
