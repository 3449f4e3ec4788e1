#include "formstorage/FirstMapReplace.h"

#include <algorithm>
#include <utility>

void FirstMapReplace::Placed(const QRect& outer) {
  if (!mappedOnce_) placeOnceMapped_ = outer;
}

std::optional<QRect> FirstMapReplace::Mapped(
    const std::function<std::vector<QRect>()>& readMonitors) {
  const std::optional<QRect> wanted = std::exchange(placeOnceMapped_, std::nullopt);
  mappedOnce_ = true;
  if (!wanted) return std::nullopt;
  const std::optional<std::vector<QRect>> atShow = std::exchange(monitorsAtShow_, std::nullopt);
  const std::vector<QRect> known = atShow ? *atShow : readMonitors();
  if (std::any_of(known.begin(), known.end(),
                  [&](const QRect& monitor) { return monitor.contains(*wanted); })) {
    return std::nullopt;
  }
  return wanted;
}

std::optional<QRect> FirstMapReplace::Again(const QRect& wanted, const Reading& reading) {
  // The client's own position tells whether it is still held at the origin, not the outer one:
  // the frame extents may have arrived with the map and not been taken yet.
  const bool unplaced = reading.client && reading.client->left == 0 && reading.client->top == 0;
  if (!reading.state.shown || reading.state.maximized || !reading.outer || unplaced ||
      reading.outer->topLeft() == wanted.topLeft() || reading.configuredSinceMap) {
    return std::nullopt;
  }
  // The size stays the one the window has: a size below the minimum was never the window's.
  return QRect(wanted.topLeft(), reading.outer->size());
}
