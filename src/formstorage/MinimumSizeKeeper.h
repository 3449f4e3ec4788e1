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
  // The toolkit's minimum, the client's in logical pixels, whatever frame is drawn. Where the
  // desktop holds the window to it in logical pixels (exact), the fewest logical pixels that
  // cover the minimum: at 1.5 the designed 595 is pixel 893, and so is 595 logical pixels, where
  // the quotient rounded up (596) would make the window wider than designed. Where it holds it
  // in the screen's pixels, the quotient rounded up, which the toolkit turns back into pixels
  // for the window manager.
  QSize ClientMinimum(const FrameExtents& extents, double ratio, bool exact) const;
  // The window's outer size now: the outer size to ask for, when it is below the minimum and
  // not already refused once at that size.
  std::optional<QSize> Keep(const QSize& outer);

 private:
  QSize minimum_;
  // The size below the minimum the window was last given and asked to leave.
  std::optional<QSize> refused_;
};
