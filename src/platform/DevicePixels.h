#pragma once
// The screen's pixels and the toolkit's logical ones at a scale (the device pixel ratio), with
// the toolkit's own rounding: a logical coordinate or size times the ratio, rounded half away
// from zero, each on its own. At a fractional scale not every screen pixel is a logical one's
// (at 1.5, logical 66 is pixel 99 and 67 is 101: nothing gives 100), so a rectangle in the
// screen's pixels may have no logical rectangle that the toolkit would place exactly there.

class DevicePixels {
 public:
  // The screen's pixel the toolkit makes of a logical coordinate or size.
  static int FromLogical(int logical, double ratio);
  // The logical coordinate or size the toolkit makes the nearest screen pixel of: one it makes
  // exactly that pixel of, where there is one.
  static int ToLogical(int device, double ratio);
  // The smallest logical size the toolkit makes at least that many screen pixels of (a size of
  // 0 or below stays 0).
  static int AtLeast(int device, double ratio);
  // Whether some logical coordinate or size is exactly that screen pixel.
  static bool Reached(int device, double ratio) {
    return FromLogical(ToLogical(device, ratio), ratio) == device;
  }
};
