#include "platform/WindowBackend.h"

#include "platform/X11Backend.h"

namespace {

std::unique_ptr<WindowBackend>& Slot() {
  static std::unique_ptr<WindowBackend> chosen;
  return chosen;
}

}  // namespace

WindowBackend& WindowBackend::Current() {
  std::unique_ptr<WindowBackend>& chosen = Slot();
  if (!chosen) chosen = std::make_unique<X11Backend>();
  return *chosen;
}

void WindowBackend::Select(std::unique_ptr<WindowBackend> backend) {
  Slot() = std::move(backend);
}
