#include "formstorage/UnmaximizeFromStart.h"

#include <utility>

void UnmaximizeFromStart::ShowNormal(bool mappedOnce) {
  if (!mappedOnce) to_.reset();
}

void UnmaximizeFromStart::ShowMaximized(bool mappedOnce, const std::optional<QRect>& normal) {
  if (!mappedOnce) to_ = normal;
}

std::optional<QRect> UnmaximizeFromStart::MadeNormal(const OwnWindow::State& state) {
  if (!to_ || !state.shown || state.maximized) return std::nullopt;
  return std::exchange(to_, std::nullopt);
}
