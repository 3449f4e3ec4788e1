#pragma once
// Requests to the window manager: client messages about a window, sent to the root as ICCCM and
// EWMH prescribe. Sending needs no reply; the caller's next checked request doubles as the sync.

#include <xcb/xcb.h>

#include <array>
#include <cstdint>

class XConnection;

class RootMessage {
 public:
  // Source indication for EWMH requests: a pager, which the user drives directly.
  static constexpr std::uint32_t kSourcePager = 2;

  static void Send(const XConnection& x, xcb_window_t window, xcb_atom_t type,
                   const std::array<std::uint32_t, 5>& data);
  // The same as a checked request: its cookie tells whether the server took the message.
  static xcb_void_cookie_t SendChecked(const XConnection& x, xcb_window_t window, xcb_atom_t type,
                                       const std::array<std::uint32_t, 5>& data);
};
