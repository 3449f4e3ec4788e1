#pragma once

#include <QRect>
#include <optional>

#include "platform/WinApi.h"

// Where a stored normal rectangle puts a window, so that whatever the settings file holds the
// window comes up whole and within reach, as the original platform's restore of a placement
// guarantees.
class ReachablePlacement {
 public:
  // The outer rectangle in screen coordinates for a normal rectangle in workspace coordinates
  // (relative to the work area's origin); titleHeight is the height of the frame's title bar.
  // - The sides are computed without overflow; a rectangle whose width or height is not positive
  //   is no placement (nullopt), and the window keeps its designed place.
  // - A width or height larger than the work area's is cut to it.
  // - A rectangle whose title bar cannot be grabbed (its top outside the work area, or too
  //   little of its width over it) is moved into the work area, keeping its size.
  // Any other rectangle stays exactly where it is, partly off screen included.
  static std::optional<QRect> Fit(const RECT& normal, const QRect& workArea, int titleHeight);

  // How much of the title bar's width must lie over the work area for the user to grab it.
  static constexpr int kGrabWidth = 100;
};
