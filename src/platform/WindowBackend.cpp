/*
 * Holds the selected backend in a function-local static, empty at first; Select destroys the
 * previous one when replacing it.
 */
#include "platform/WindowBackend.h"

namespace {

std::unique_ptr<WindowBackend>& Slot() {
  static std::unique_ptr<WindowBackend> selected;
  return selected;
}

}  // namespace

WindowBackend* WindowBackend::Selected() {
  return Slot().get();
}

void WindowBackend::Select(std::unique_ptr<WindowBackend> backend) {
  Slot() = std::move(backend);
}
