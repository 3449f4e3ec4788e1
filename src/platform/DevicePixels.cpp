#include "platform/DevicePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

int DevicePixels::FromLogical(int logical, double ratio) {
  return static_cast<int>(std::round(logical * ratio));
}

int DevicePixels::ToLogical(int device, double ratio) {
  if (!(ratio > 0)) return device;
  const int nearest = static_cast<int>(std::round(device / ratio));
  // A neighbour of the quotient whose pixel is nearer wins: below a ratio of 1 several logical
  // values make one pixel, and the quotient need not be one of them.
  int best = nearest;
  for (const int candidate : {nearest - 1, nearest + 1}) {
    if (std::abs(FromLogical(candidate, ratio) - device) <
        std::abs(FromLogical(best, ratio) - device)) {
      best = candidate;
    }
  }
  return best;
}

int DevicePixels::AtLeast(int device, double ratio) {
  if (device <= 0) return 0;
  if (!(ratio > 0)) return device;
  // The toolkit rounds each value on its own: at 1.5, logical 595 is pixel 893 already, though
  // 893 / 1.5 is above 595.
  int logical = std::max(0, static_cast<int>(std::floor(device / ratio)) - 1);
  while (FromLogical(logical, ratio) < device) ++logical;
  return logical;
}
