#pragma once
// The arithmetic the placement's parts share: outer rectangles from client ones and frames, and
// the comparisons that allow for the pixel lost in rounding between the toolkit's logical pixels
// and the screen's.

#include <QRect>

#include "platform/FrameExtents.h"
#include "platform/WinApi.h"

class PlacementGeometry {
 public:
  static QRect Grow(const RECT& client, const FrameExtents& extents);
  static QRect ToQRect(const RECT& rect);
  static RECT ToRect(const QRect& rect);
  // Whether a rectangle the server holds is one the toolkit set, give or take a pixel.
  static bool Near(const RECT& server, const QRect& toolkit);
  // Sizes equal to a pixel.
  static bool SameSize(const RECT& client, const QRect& size);
  // Whether the outer rectangle is as wide or as high as the work area, as a maximized one is.
  // fluxbox's maximized frame falls short of the work area by its side borders' width, in both
  // directions (a full run saved NormPos=0,0,698,746 on a 1024 x 748 work area).
  static bool SpansWorkArea(const QRect& outer, const QRect& workArea, const FrameExtents& extents);
  // Where the toolkit, placing in its logical pixels at this device pixel ratio, puts a point
  // of the screen: the point itself, or a pixel beside it where no logical pixel is that point.
  static QPoint AsPlaced(const QPoint& point, double ratio);
  // Whether the outer rectangle fills the work area both ways.
  static bool FillsWorkArea(const QRect& outer, const QRect& workArea);
};
