#pragma once
// A window shown maximized from the start has never been on the screen in its normal
// rectangle, and some managers (icewm) restore it to the maximized one: made normal for the
// first time and still filling the work area, it is given its normal rectangle, the one kept
// when it was shown, as the toolkit may report the maximized size as a normal one before the new
// state is read.

#include <QRect>
#include <optional>

#include "platform/OwnWindow.h"

class UnmaximizeFromStart {
 public:
  // Shown normal or maximized before the first map; later shows change nothing here.
  void ShowNormal(bool mappedOnce);
  void ShowMaximized(bool mappedOnce, const std::optional<QRect>& normal);
  // A change of state: the normal rectangle to give the window now that it is normal for the
  // first time, once; the caller checks that the window still fills the work area (FillsWorkArea).
  std::optional<QRect> MadeNormal(const OwnWindow::State& state);

 private:
  std::optional<QRect> to_;
};
