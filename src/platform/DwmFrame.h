#pragma once
// The visible frame of a window as the desktop window manager of Windows 10 and 11 reports it
// (DWMWA_EXTENDED_FRAME_BOUNDS), in the same screen pixels as GetWindowRect.

#include <optional>

#include "platform/WinApi.h"

class DwmFrame {
 public:
  // None where no compositor answers: the window's rectangle is then its visible frame.
  static std::optional<RECT> ExtendedBounds(HWND window);
};
