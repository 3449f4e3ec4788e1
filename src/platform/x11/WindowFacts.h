#pragma once
// The outer rectangles and states of many X windows at once: every question about every window
// goes out before the first answer is read, so a thousand windows cost one round trip, not a
// thousand.

#include <vector>

#include "platform/WindowBackend.h"

class XConnection;

class WindowFacts {
 public:
  // Hidden is a window neither mapped nor iconic (withdrawn); minimized is WM_STATE Iconic;
  // maximized is _NET_WM_STATE holding both maximized states; managed is a window with
  // WM_STATE that is not override-redirect, or where no window of those asked about has
  // WM_STATE (no window manager manages any), one that is not override-redirect. A window the
  // server no longer knows is gone.
  static std::vector<WindowBackend::Facts> Read(const XConnection& x,
                                                const std::vector<HWND>& windows);
};
