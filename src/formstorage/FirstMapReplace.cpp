#include "formstorage/FirstMapReplace.h"

#include <algorithm>
#include <utility>

void FirstMapReplace::Placed(const QRect& outer, const QPoint& asPlaced) {
  if (mappedOnce_) return;
  placeOnceMapped_ = outer;
  offBy_ = asPlaced == outer.topLeft() ? std::nullopt : std::optional<QPoint>(asPlaced);
}

std::optional<QRect> FirstMapReplace::Mapped(
    const std::function<std::vector<QRect>()>& readMonitors) {
  const std::optional<QRect> wanted = std::exchange(placeOnceMapped_, std::nullopt);
  mappedOnce_ = true;
  if (!wanted) return std::nullopt;
  if (offBy_) return wanted;
  const std::optional<std::vector<QRect>> atShow = std::exchange(monitorsAtShow_, std::nullopt);
  const std::vector<QRect> known = atShow ? *atShow : readMonitors();
  if (std::any_of(known.begin(), known.end(),
                  [&](const QRect& monitor) { return monitor.contains(*wanted); })) {
    return std::nullopt;
  }
  return wanted;
}

std::optional<QRect> FirstMapReplace::Again(const QRect& wanted, const Reading& reading) const {
  // The client's own position tells whether it is still held at the origin, not the outer one:
  // the frame extents may have arrived with the map and not been taken yet.
  const bool unplaced = reading.client && reading.client->left == 0 && reading.client->top == 0;
  // A window still where the toolkit's request put it was not moved, whatever notices of its
  // place the manager sent since the map.
  const bool moved = reading.configuredSinceMap && reading.outer &&
                     (!offBy_ || reading.outer->topLeft() != *offBy_);
  if (!reading.state.shown || reading.state.maximized || !reading.outer || unplaced ||
      reading.outer->topLeft() == wanted.topLeft() || moved) {
    return std::nullopt;
  }
  // The size stays the one the window has: a size below the minimum was never the window's.
  return QRect(wanted.topLeft(), reading.outer->size());
}
