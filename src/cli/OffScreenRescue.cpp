#include "cli/OffScreenRescue.h"

#include <algorithm>
#include <cstdint>

#include "formstorage/ReachablePlacement.h"

namespace {

// The monitors' work areas as the program's own placement takes them.
std::vector<QRect> Areas(const QRect& workArea, const std::vector<QRect>& monitors) {
  std::vector<QRect> areas;
  for (const QRect& monitor : monitors) {
    const QRect area = monitor.intersected(workArea);
    if (!area.isEmpty()) areas.push_back(area);
  }
  if (areas.empty()) areas.push_back(workArea);
  return areas;
}

// Whether the two meet in more than an edge, in 64 bits: a desktop's rectangle may be anything.
bool Meet(const RECT& outer, const QRect& area) {
  const std::int64_t left = std::max<std::int64_t>(outer.left, area.left());
  const std::int64_t top = std::max<std::int64_t>(outer.top, area.top());
  const std::int64_t right =
      std::min<std::int64_t>(outer.right, std::int64_t{area.left()} + area.width());
  const std::int64_t bottom =
      std::min<std::int64_t>(outer.bottom, std::int64_t{area.top()} + area.height());
  return right > left && bottom > top;
}

}  // namespace

bool OffScreenRescue::Lost(const RECT& outer, const QRect& workArea,
                           const std::vector<QRect>& monitors) {
  if (outer.right <= outer.left || outer.bottom <= outer.top || workArea.isEmpty()) return false;
  const std::vector<QRect> areas = Areas(workArea, monitors);
  return std::none_of(areas.begin(), areas.end(),
                      [&outer](const QRect& area) { return Meet(outer, area); });
}

std::optional<QRect> OffScreenRescue::Target(const RECT& outer, bool placeable,
                                             const QRect& workArea,
                                             const std::vector<QRect>& monitors) {
  if (!placeable || !Lost(outer, workArea, monitors)) return std::nullopt;
  // The placement's rule takes the rectangle relative to the work area's origin. A frame wholly
  // outside every area has no title bar to grab on any, whatever its height, so the rule always
  // moves it.
  const auto relative = [](std::int64_t value, int origin) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value - origin, INT32_MIN, INT32_MAX));
  };
  const RECT normal{relative(outer.left, workArea.left()), relative(outer.top, workArea.top()),
                    relative(outer.right, workArea.left()), relative(outer.bottom, workArea.top())};
  return ReachablePlacement::Fit(normal, workArea, monitors, 1);
}
