#include "platform/VisibleFrame.h"

#include <algorithm>
#include <cstdint>
#include <limits>

POINT VisibleFrame::Offset(const RECT& window, const std::optional<RECT>& extendedFrame) {
  if (!extendedFrame) return POINT{0, 0};
  const RECT& frame = *extendedFrame;
  const bool inside = frame.left >= window.left && frame.top >= window.top &&
                      frame.right <= window.right && frame.bottom <= window.bottom;
  const bool empty = frame.right <= frame.left || frame.bottom <= frame.top;
  if (!inside || empty) return POINT{0, 0};
  return POINT{frame.left - window.left, frame.top - window.top};
}

int VisibleFrame::Place(int wanted, int offset) {
  const std::int64_t place = static_cast<std::int64_t>(wanted) - offset;
  return static_cast<int>(std::clamp<std::int64_t>(place, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}
