#pragma once
// The work area and the monitors of the desktop, as rectangles for the rescue's decision.

#include <QRect>
#include <optional>
#include <vector>

struct ScreenAreas {
  QRect workArea;
  std::vector<QRect> monitors;

  // nullopt where the desktop tells them no program, or tells an empty work area.
  static std::optional<ScreenAreas> Read();
};
