#pragma once
// Which windows a monitor change has left where nobody can reach them, and where they go back:
// the decision alone, away from any desktop. Rectangles are outer rectangles (frame included) in
// screen coordinates.

#include <QRect>
#include <optional>
#include <vector>

#include "platform/WinApi.h"

class OffScreenRescue {
 public:
  // Whether the frame lies wholly outside every monitor's work area (the part of the work area
  // on that monitor; no monitors, or none that meets it, count as one: the work area). A frame
  // that only touches an area's edge lies outside it; a frame with no area is never lost.
  static bool Lost(const RECT& outer, const QRect& workArea, const std::vector<QRect>& monitors);
  // Where a lost window goes, as the program's own window would come back from a stored place
  // that no monitor shows: onto the nearest monitor's work area, its size kept where it fits
  // and cut to that area where it does not. nullopt for a window that is not lost, and for one
  // that is not placeable: a hidden or minimized one is on no screen whatever its place says, and
  // one the desktop does not place (a toolkit's helper kept off the screen on purpose, a menu) is
  // its program's to put.
  static std::optional<QRect> Target(const RECT& outer, bool placeable, const QRect& workArea,
                                     const std::vector<QRect>& monitors);
};
