#pragma once
// The smallest outer size the user can give the form. Most window managers hold a window to its
// minimum size whoever asks; some let a pager's request size it below (icewm). The window asks
// for its minimum then, once for each size it was given: a manager that insists is not fought.

#include <QSize>
#include <optional>

#include "platform/FrameExtents.h"

class MinimumSizeKeeper {
 public:
  // An outer size; a 0 leaves that limit to the platform.
  void Set(const QSize& outer) { minimum_ = outer; }
  const QSize& Minimum() const { return minimum_; }
  // The toolkit's minimum, the client's in logical pixels, whatever frame is drawn.
  QSize ClientMinimum(const FrameExtents& extents, double ratio) const;
  // The window's outer size now: the outer size to ask for, when it is below the minimum and
  // not already refused once at that size.
  std::optional<QSize> Keep(const QSize& outer);

 private:
  QSize minimum_;
  // The size below the minimum the window was last given and asked to leave.
  std::optional<QSize> refused_;
};
