/*
 * Settles the first size once: Settle clears the pending state whatever it answers, and Due clears
 * it for a minimized window.
 */
#include "formstorage/FirstSizeSettle.h"

#include "formstorage/PlacementGeometry.h"

bool FirstSizeSettle::AsPlaced(const RECT& client) const {
  return pending_ && PlacementGeometry::SameSize(client, placedClient_);
}

bool FirstSizeSettle::Due(bool iconic) {
  if (!pending_) return false;
  if (iconic) {
    pending_ = false;
    return false;
  }
  return true;
}

std::optional<QRect> FirstSizeSettle::Settle(const std::optional<RECT>& client,
                                             const QRect& toolkitClient,
                                             const FrameExtents& extents) {
  pending_ = false;
  // A client still of the placed size was sized by nobody else, so it gives nullopt, as an unread
  // one does.
  if (client && PlacementGeometry::SameSize(*client, toolkitClient) &&
      !PlacementGeometry::SameSize(*client, placedClient_)) {
    return PlacementGeometry::Grow(*client, extents);
  }
  return std::nullopt;
}
