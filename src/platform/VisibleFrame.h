#pragma once
// Where the frame the user sees stands within the rectangle the system calls the window's. On
// Windows 10 and 11 GetWindowRect includes resize borders that DWM draws invisible (about 7
// pixels left, right and bottom at 96 pixels per inch); DWM's extended frame bounds are the
// visible frame. A window put at (X, Y) less the offset shows its frame at (X, Y).

#include <optional>

#include "platform/WinApi.h"

class VisibleFrame {
 public:
  // The visible frame's top-left corner less the window rectangle's. None without DWM's answer,
  // and none for an answer that is no part of the window rectangle (a window minimized, or being
  // made, may be answered for with anything).
  static POINT Offset(const RECT& window, const std::optional<RECT>& extendedFrame);
  // Where the window goes for its frame to show at wanted: wanted less the offset, held within
  // the range of an int for a wanted place at its very end.
  static int Place(int wanted, int offset);
};
