/*
 * Turns the outer minimum into the client minimum handed to the toolkit, and answers an outer size
 * below it with the size to ask for.
 */
#include "formstorage/MinimumSizeKeeper.h"

#include <algorithm>
#include <cmath>

#include "platform/DevicePixels.h"

QSize MinimumSizeKeeper::ClientMinimum(const FrameExtents& extents, double ratio,
                                       bool exact) const {
  const int width =
      minimum_.width() > 0 ? std::max(0, minimum_.width() - extents.left - extents.right) : 0;
  const int height =
      minimum_.height() > 0 ? std::max(0, minimum_.height() - extents.top - extents.bottom) : 0;
  if (exact) {
    return QSize(DevicePixels::AtLeast(width, ratio), DevicePixels::AtLeast(height, ratio));
  }
  return QSize(static_cast<int>(std::ceil(width / ratio)),
               static_cast<int>(std::ceil(height / ratio)));
}

std::optional<QSize> MinimumSizeKeeper::Keep(const QSize& outer) {
  // Each dimension is raised on its own: with a minimum of 600 x 400, a window of 500 x 450 is
  // asked to become 600 x 450.
  const QSize wanted = outer.expandedTo(minimum_);
  if (wanted == outer) {
    refused_.reset();
    return std::nullopt;
  }
  if (refused_ == outer) return std::nullopt;
  refused_ = outer;
  return wanted;
}
