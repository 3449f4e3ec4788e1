#pragma once
// A window's ICCCM state as its window manager keeps it in WM_STATE.

#include <xcb/xcb.h>

#include "platform/x11/IcccmState.h"

class XConnection;

class WmState {
 public:
  struct Result {
    IcccmState state = IcccmState::Withdrawn;  // Withdrawn too when the window has no WM_STATE
    bool present = false;  // whether WM_STATE exists: a window manager manages the window
    bool windowGone = false;
  };

  static xcb_get_property_cookie_t Send(const XConnection& x, xcb_window_t window);
  static Result Receive(const XConnection& x, xcb_get_property_cookie_t cookie);
};
