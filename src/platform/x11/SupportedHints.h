#pragma once
// The EWMH hints the window manager announces as supported (_NET_SUPPORTED on the root).

#include <xcb/xcb.h>

class XConnection;

class SupportedHints {
 public:
  static xcb_get_property_cookie_t Send(const XConnection& x);
  // Whether the list holds the hint; false without a window manager that announces one.
  static bool ReceiveHolds(const XConnection& x, xcb_get_property_cookie_t cookie, xcb_atom_t hint);
};
