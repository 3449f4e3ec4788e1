#pragma once
// The monitors of the X screen, as rectangles of the root window. RandR 1.5 describes them
// (its monitors, the primary first), else Xinerama (its heads), else the root window is the one
// monitor. A server whose own Xinerama joins several screens into one root (Xephyr or Xorg with
// +xinerama) has RandR describe the first screen only; there Xinerama, which then tells more
// heads than RandR does monitors, is the one that sees them all.

#include <vector>

#include "platform/WinApi.h"

class XConnection;

class Monitors {
 public:
  // Never empty while the connection works: at least the root window.
  static std::vector<RECT> Read(const XConnection& x);
};
