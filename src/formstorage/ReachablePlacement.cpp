#include "formstorage/ReachablePlacement.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Grabbable(std::int64_t left, std::int64_t top, std::int64_t width, const QRect& area,
               std::int64_t titleHeight) {
  const std::int64_t areaLeft = area.left();
  const std::int64_t areaTop = area.top();
  const std::int64_t areaRight = areaLeft + area.width();
  const std::int64_t areaBottom = areaTop + area.height();
  if (top < areaTop || top + titleHeight > areaBottom) {
    return false;
  }
  const std::int64_t over = std::min(left + width, areaRight) - std::max(left, areaLeft);
  return over >= std::min<std::int64_t>(width, ReachablePlacement::kGrabWidth);
}

}  // namespace

std::optional<QRect> ReachablePlacement::Fit(const RECT& normal, const QRect& workArea,
                                             int titleHeight) {
  const std::int64_t width = std::int64_t{normal.right} - normal.left;
  const std::int64_t height = std::int64_t{normal.bottom} - normal.top;
  if (width <= 0 || height <= 0 || workArea.width() <= 0 || workArea.height() <= 0) {
    return std::nullopt;
  }
  const std::int64_t fitWidth = std::min<std::int64_t>(width, workArea.width());
  const std::int64_t fitHeight = std::min<std::int64_t>(height, workArea.height());
  std::int64_t left = std::int64_t{normal.left} + workArea.left();
  std::int64_t top = std::int64_t{normal.top} + workArea.top();
  if (!Grabbable(left, top, fitWidth, workArea, std::max(titleHeight, 1))) {
    left = std::clamp<std::int64_t>(left, workArea.left(),
                                    std::int64_t{workArea.left()} + workArea.width() - fitWidth);
    top = std::clamp<std::int64_t>(top, workArea.top(),
                                   std::int64_t{workArea.top()} + workArea.height() - fitHeight);
  }
  return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(fitWidth),
               static_cast<int>(fitHeight));
}
