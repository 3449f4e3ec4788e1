/*
 * Pass clears a flag, requests a repaint and waits until paintEvent sets it.
 */
#include "EventBarrier.h"

#include "Wait.h"

bool EventBarrier::Pass() {
  painted_ = false;
  update();
  return WaitFor([this] { return painted_; });
}

void EventBarrier::paintEvent(QPaintEvent* /*event*/) {
  painted_ = true;
}
