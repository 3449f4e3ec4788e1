#include "platform/WindowBackend.h"

namespace {

std::unique_ptr<WindowBackend>& Slot() {
  static std::unique_ptr<WindowBackend> chosen;
  return chosen;
}

}  // namespace

WindowBackend& WindowBackend::Current() {
  std::unique_ptr<WindowBackend>& chosen = Slot();
  if (!chosen) chosen = MakeSystemDefault();
  return *chosen;
}

void WindowBackend::Select(std::unique_ptr<WindowBackend> backend) {
  Slot() = std::move(backend);
}

std::vector<WindowBackend::Facts> WindowBackend::Describe(const std::vector<HWND>& windows) {
  std::vector<Facts> facts(windows.size());
  if (!Can().outerRect) return facts;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    RECT outer{};
    const Outcome outcome = OuterRect(windows[i], outer);
    if (outcome == Outcome::kDone) facts[i].outer = outer;
    facts[i].gone = outcome == Outcome::kGone;
  }
  return facts;
}

bool WindowBackend::Screens(RECT& /*workArea*/, std::vector<RECT>& /*monitors*/) {
  return false;
}
