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
