#pragma once
// A window's outer rectangle (the client grown by the frame the window manager draws around it,
// as _NET_FRAME_EXTENTS tells) and moving that rectangle.

#include <xcb/xcb.h>

#include <optional>

#include "platform/FrameExtents.h"
#include "platform/WinApi.h"
#include "platform/WindowBackend.h"

class XConnection;

class WindowGeometry {
 public:
  static WindowBackend::Outcome OuterRect(const XConnection& x, xcb_window_t window, RECT& rect);
  // Puts the outer top-left at (left, top) with the outer size width x height, in one round trip:
  // the read of the window's frame and state tells whether the window exists and how to move it;
  // the move itself is not waited for. A managed window
  // is moved by its window manager through _NET_MOVERESIZE_WINDOW with NorthWest gravity, so the
  // frame lands there whatever gravity the window declares; otherwise the window is configured
  // directly, offset by its extents. A size that leaves no client area, or a position outside
  // X's 16-bit range, is kInvalid.
  static WindowBackend::Outcome MoveOuter(const XConnection& x, xcb_window_t window, int left,
                                          int top, int width, int height);

  static xcb_get_property_cookie_t SendExtents(const XConnection& x, xcb_window_t window);
  // nullopt when the window carries no frame extents.
  static std::optional<FrameExtents> ReceiveExtents(const XConnection& x,
                                                    xcb_get_property_cookie_t cookie);
};
