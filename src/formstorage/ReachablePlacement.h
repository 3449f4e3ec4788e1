#pragma once

#include <QRect>
#include <optional>
#include <vector>

#include "platform/WinApi.h"

// Where a stored normal rectangle puts a window, so that whatever the settings file holds the
// window comes up whole and within reach, as the original platform's restore of a placement
// guarantees, on every monitor.
class ReachablePlacement {
 public:
  // The outer rectangle in screen coordinates for a normal rectangle in workspace coordinates
  // (relative to the work area's origin); titleHeight is the height of the frame's title bar.
  // A monitor's work area is the part of the work area that lies on it.
  // - The sides are computed without overflow; a rectangle whose width or height is not positive
  //   is no placement (nullopt), and the window keeps its designed place.
  // - A width or height larger than the work area's is cut to it.
  // - A rectangle whose title bar can be grabbed on some monitor's work area (its top inside it
  //   and enough of its width over it) stays exactly where it is, partly off screen or across
  //   two monitors included.
  // - Any other (its monitor unplugged, the file edited) is moved onto the nearest monitor's
  //   work area, keeping its size where it fits and cut to that work area where it does not.
  // No monitors, or none that meets the work area, counts as one monitor: the work area.
  static std::optional<QRect> Fit(const RECT& normal, const QRect& workArea,
                                  const std::vector<QRect>& monitors, int titleHeight);
  // The same on one monitor that holds the whole work area.
  static std::optional<QRect> Fit(const RECT& normal, const QRect& workArea, int titleHeight) {
    return Fit(normal, workArea, {}, titleHeight);
  }

  // A window's first place, designed on a screen where it fits, moved as little as it takes to lie
  // wholly inside the work area, and cut to the work area's size where it is larger: on a
  // scaled screen the designed place may reach past the screen's edge.
  static QRect Within(const QRect& outer, const QRect& workArea);

  // How much of the title bar's width must lie over the work area for the user to grab it.
  static constexpr int kGrabWidth = 100;
};
