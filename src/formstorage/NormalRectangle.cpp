/*
 * Keeps the normal rectangle, the last one that did not span the work area, and a snapshot of both
 * from before the window manager's moves. FrameWritten and Waited decide which moves Observed
 * counts as the manager's; TakeBackMaximized then restores the snapshot or falls back on the plain
 * rectangle.
 */
#include "formstorage/NormalRectangle.h"

void NormalRectangle::Placed(const QRect& outer, bool spans) {
  normal_ = outer;
  plain_ = spans ? std::nullopt : std::optional<QRect>(outer);
  beforeManager_.reset();
  managerMoving_ = false;
}

void NormalRectangle::Observed(const QRect& outer, bool spans) {
  // A read that finds the window where it was tells nothing of who moves it.
  if (normal_ == outer) {
    if (!spans) plain_ = outer;
    return;
  }
  if (frameWritten_ || managerMoving_) {
    // The first move of a run takes the snapshot; later steps leave it alone, so it still holds
    // what stood before the whole run.
    if (!beforeManager_) beforeManager_ = Kept{normal_, plain_};
    managerMoving_ = true;
  } else {
    beforeManager_.reset();
  }
  frameWritten_ = false;
  normal_ = outer;
  if (!spans) plain_ = outer;
}

void NormalRectangle::FrameWritten() {
  frameWritten_ = true;
  frameSinceState_ = true;
}

void NormalRectangle::Waited() {
  managerMoving_ = false;
}

void NormalRectangle::TakeBackMaximized(bool maximized, bool stateChanged,
                                        const std::function<bool(const QRect&)>& spans) {
  if (!maximized) {
    if (stateChanged) frameSinceState_ = false;
    return;
  }
  if (frameSinceState_ && beforeManager_) {
    normal_ = beforeManager_->normal;
    plain_ = beforeManager_->plain;
  }
  beforeManager_.reset();
  frameWritten_ = false;
  frameSinceState_ = false;
  managerMoving_ = false;
  if (normal_ && plain_ && spans(*normal_)) normal_ = plain_;
}

void NormalRectangle::KeepPosition(const QPoint& topLeft) {
  if (normal_) normal_->moveTopLeft(topLeft);
}
