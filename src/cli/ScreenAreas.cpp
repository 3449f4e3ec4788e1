#include "cli/ScreenAreas.h"

#include "platform/WindowBackend.h"

namespace {

QRect Of(const RECT& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

std::optional<ScreenAreas> ScreenAreas::Read() {
  RECT workArea{};
  std::vector<RECT> monitors;
  if (!WindowBackend::Current().Screens(workArea, monitors)) return std::nullopt;
  ScreenAreas areas;
  areas.workArea = Of(workArea);
  if (areas.workArea.isEmpty()) return std::nullopt;
  for (const RECT& monitor : monitors) areas.monitors.push_back(Of(monitor));
  return areas;
}
