/*
 * Places a window so that the user can reach it on the monitors there are now. Fit takes a saved
 * rectangle relative to the work area, shifts it to screen coordinates, limits its size, and keeps
 * that position if the title bar can be grabbed on some monitor; otherwise it moves the window
 * fully into the nearest one. Within is the simpler case, confining a rectangle to a single work
 * area. Fit calculates in 64-bit boxes and returns to int only for its result.
 */
#include "formstorage/ReachablePlacement.h"

#include <algorithm>
#include <cstdint>

namespace {

// A rectangle in 64 bits: a damaged file's sides never overflow here.
struct Box {
  std::int64_t left;
  std::int64_t top;
  std::int64_t right;
  std::int64_t bottom;

  // right and bottom lie one past the last pixel, so they come from left plus width:
  // QRect::right() would give 99 for a rectangle 100 wide at 0.
  static Box Of(const QRect& r) {
    return Box{r.left(), r.top(), std::int64_t{r.left()} + r.width(),
               std::int64_t{r.top()} + r.height()};
  }
  std::int64_t Width() const { return right - left; }
  std::int64_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  // Boxes that do not meet give a result with negative sides, so callers test Empty before using
  // its size.
  Box Meet(const Box& o) const {
    return Box{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
  }
};

// The whole title height must lie within this one area, while the rest of the window may hang out
// below. Sideways, kGrabWidth pixels must show, or the full width of a narrower window.
bool Grabbable(const Box& window, const Box& area, std::int64_t titleHeight) {
  if (window.top < area.top || window.top + titleHeight > area.bottom) {
    return false;
  }
  const std::int64_t over = std::min(window.right, area.right) - std::max(window.left, area.left);
  return over >= std::min<std::int64_t>(window.Width(), ReachablePlacement::kGrabWidth);
}

// How far apart two rectangles are (0 when they meet), squared.
std::int64_t Distance(const Box& a, const Box& b) {
  // For each axis, only a positive gap counts. Gaps of 30 and 40 give 2500; the square orders
  // distances just as the root would.
  const std::int64_t dx = std::max<std::int64_t>({0, b.left - a.right, a.left - b.right});
  const std::int64_t dy = std::max<std::int64_t>({0, b.top - a.bottom, a.top - b.bottom});
  return dx * dx + dy * dy;
}

std::int64_t Overlap(const Box& a, const Box& b) {
  const Box m = a.Meet(b);
  return m.Empty() ? 0 : m.Width() * m.Height();
}

}  // namespace

std::optional<QRect> ReachablePlacement::Fit(const RECT& normal, const QRect& workArea,
                                             const std::vector<QRect>& monitors, int titleHeight) {
  const std::int64_t width = std::int64_t{normal.right} - normal.left;
  const std::int64_t height = std::int64_t{normal.bottom} - normal.top;
  if (width <= 0 || height <= 0 || workArea.width() <= 0 || workArea.height() <= 0) {
    return std::nullopt;
  }
  const Box work = Box::Of(workArea);
  std::vector<Box> areas;
  for (const QRect& monitor : monitors) {
    const Box area = Box::Of(monitor).Meet(work);
    if (!area.Empty()) areas.push_back(area);
  }
  // With no usable monitor the work area stands in, so areas is never empty and min_element below
  // has an element to return.
  if (areas.empty()) areas.push_back(work);

  // The saved position counts from the work area's corner: a left of 100 with a work area starting
  // at 60 becomes 160 on the screen.
  const std::int64_t left = std::int64_t{normal.left} + work.left;
  const std::int64_t top = std::int64_t{normal.top} + work.top;
  Box window{left, top, left + std::min(width, work.Width()),
             top + std::min(height, work.Height())};
  // A title height of zero or less counts as one pixel, so a window whose top lies exactly on an
  // area's bottom edge is not taken as reachable.
  const std::int64_t title = std::max(titleHeight, 1);
  const bool reachable = std::any_of(
      areas.begin(), areas.end(), [&](const Box& area) { return Grabbable(window, area, title); });
  if (!reachable) {
    // The nearest monitor; of monitors equally near, the one the window covers most, then the
    // first (the primary).
    const Box& area =
        *std::min_element(areas.begin(), areas.end(), [&](const Box& a, const Box& b) {
          const std::int64_t da = Distance(window, a);
          const std::int64_t db = Distance(window, b);
          return da != db ? da < db : Overlap(window, a) > Overlap(window, b);
        });
    // Cutting the size first keeps the upper limit of each clamp from falling below the lower one.
    // In an area from 0 to 1920, a window 800 wide at 2500 is clamped to 1120.
    const std::int64_t fitWidth = std::min(window.Width(), area.Width());
    const std::int64_t fitHeight = std::min(window.Height(), area.Height());
    const std::int64_t fitLeft = std::clamp(window.left, area.left, area.right - fitWidth);
    const std::int64_t fitTop = std::clamp(window.top, area.top, area.bottom - fitHeight);
    window = Box{fitLeft, fitTop, fitLeft + fitWidth, fitTop + fitHeight};
  }
  return QRect(static_cast<int>(window.left), static_cast<int>(window.top),
               static_cast<int>(window.Width()), static_cast<int>(window.Height()));
}

// Here outer is already in the same coordinates as workArea, so nothing is shifted. The size is
// cut before the position is clamped, for the same reason as in Fit, and an empty work area leaves
// outer unchanged.
QRect ReachablePlacement::Within(const QRect& outer, const QRect& workArea) {
  if (workArea.width() <= 0 || workArea.height() <= 0) {
    return outer;
  }
  const int width = std::min(outer.width(), workArea.width());
  const int height = std::min(outer.height(), workArea.height());
  const int left =
      std::clamp(outer.left(), workArea.left(), workArea.left() + workArea.width() - width);
  const int top =
      std::clamp(outer.top(), workArea.top(), workArea.top() + workArea.height() - height);
  return QRect(left, top, width, height);
}
