#include "formstorage/FrameFollower.h"

#include "formstorage/PlacementGeometry.h"

void FrameFollower::Start(const FrameExtents& extents, bool known) {
  extents_ = extents;
  known_ = known;
}

bool FrameFollower::Take(const Reading& reading) {
  if (reading.stateChangedMeanwhile || reading.state.maximized || !reading.extents ||
      !reading.client || *reading.extents == extents_) {
    return false;
  }
  // Some window managers change the frame before the state, others take the state back before
  // the frame: a frame that fills the whole work area is a maximized one either way, unless the
  // window is still as it was placed without a frame.
  const QRect outer = PlacementGeometry::Grow(*reading.client, *reading.extents);
  if (!reading.asPlacedFrameless && PlacementGeometry::FillsWorkArea(outer, reading.workArea)) {
    return false;
  }
  // The first extents known are the normal window's (a maximized one's are not taken above):
  // only a change from known ones may be a maximize whose state comes next.
  before_ = extents_;
  takenSinceState_ = known_;
  extents_ = *reading.extents;
  known_ = true;
  return true;
}

bool FrameFollower::StateChanged(bool maximized) {
  // A window manager that sets the frame before the state made the maximized frame look like a
  // normal one: the state, now known, takes it back.
  const bool takenBack = takenSinceState_ && maximized;
  if (takenBack) extents_ = before_;
  takenSinceState_ = false;
  return takenBack;
}
