#pragma once
// The frame a window manager draws around a client window: its width on each side in pixels, as
// _NET_FRAME_EXTENTS gives it.

#include <cstdint>

struct FrameExtents {
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::int32_t top = 0;
  std::int32_t bottom = 0;

  bool operator==(const FrameExtents&) const = default;
};
