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
  if (offBy_) {
    held_ = wanted;
    return wanted;
  }
  const std::optional<std::vector<QRect>> atShow = std::exchange(monitorsAtShow_, std::nullopt);
  const std::vector<QRect> known = atShow ? *atShow : readMonitors();
  if (std::any_of(known.begin(), known.end(),
                  [&](const QRect& monitor) { return monitor.contains(*wanted); })) {
    return std::nullopt;
  }
  held_ = wanted;
  return wanted;
}

std::optional<QRect> FirstMapReplace::Again(const Reading& reading) {
  if (!held_) return std::nullopt;
  const QRect wanted = *held_;
  // The client's own position tells whether it is still held at the origin, not the outer one:
  // the frame extents may have arrived with the map and not been taken yet.
  const bool unplaced = reading.client && reading.client->left == 0 && reading.client->top == 0;
  if (reading.state.maximized) {
    held_.reset();
    return std::nullopt;
  }
  if (!reading.state.shown || !reading.outer || unplaced || (offBy_ && !reading.framed)) {
    // Not placed by the manager yet: its placement is still to come, and is read then.
    if (!offBy_) held_.reset();
    return std::nullopt;
  }
  const QPoint at = reading.outer->topLeft();
  if (!offBy_) {
    held_.reset();
    if (at == wanted.topLeft() || reading.configuredSinceMap) return std::nullopt;
    ++asks_;
    return QRect(wanted.topLeft(), reading.outer->size());
  }
  if (at == wanted.topLeft()) {
    // There, whoever put it there; a later request of the toolkit's may still undo it.
    askPending_ = false;
    seenThere_ = true;
    return std::nullopt;
  }
  if (at != *offBy_) {
    // Elsewhere: kwin's own places before it has placed the window (the frame at the root's
    // origin, the client not yet inside it) read so too; a move from the place asked for once
    // the window was there is someone's (the user's).
    if (seenThere_) held_.reset();
    return std::nullopt;
  }
  // Where the toolkit's request put it, a pixel off: asked already and not carried out yet, the
  // notices read were sent before the request.
  if (askPending_) return std::nullopt;
  ++asks_;
  askPending_ = true;
  seenThere_ = false;
  if (asks_ >= kMostAsks) held_.reset();
  // The size stays the one the window has: a size below the minimum was never the window's.
  return QRect(wanted.topLeft(), reading.outer->size());
}
