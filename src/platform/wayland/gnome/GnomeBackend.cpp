#include "platform/wayland/gnome/GnomeBackend.h"

#include "platform/linux/ProcessNameCache.h"
#include "platform/wayland/WlOutputs.h"

namespace {

WindowBackend::Outcome FromAnswer(GnomeWindows::Answer answer) {
  switch (answer) {
    case GnomeWindows::Answer::kDone:
      return WindowBackend::Outcome::kDone;
    case GnomeWindows::Answer::kGone:
      return WindowBackend::Outcome::kGone;
    case GnomeWindows::Answer::kRefused:
    case GnomeWindows::Answer::kFailed:
      return WindowBackend::Outcome::kNotOffered;
  }
  return WindowBackend::Outcome::kNotOffered;
}

}  // namespace

GnomeBackend::GnomeBackend(std::unique_ptr<GnomeWindows> windows) : windows_(std::move(windows)) {}

GnomeBackend::~GnomeBackend() = default;

WindowBackend::Capabilities GnomeBackend::Can() const {
  // The extension withdraws no window.
  return Capabilities{.stackingOrder = true, .outerRect = true, .move = true, .hide = false};
}

const GnomeWindows::Window* GnomeBackend::Current(HWND window) {
  if (windows_->Refresh() != GnomeWindows::Answer::kDone) return nullptr;
  return windows_->Find(window);
}

bool GnomeBackend::List(const std::function<bool(HWND)>& visit) {
  if (windows_->Refresh() != GnomeWindows::Answer::kDone) return false;
  ProcessNameCache names;
  for (const HWND window : windows_->Handles()) {
    if (!visit(window)) break;
  }
  return true;
}

// The extension answers each call in full: nothing arrives between calls.
bool GnomeBackend::Arrive() {
  return true;
}

const GnomeWindows::Window* GnomeBackend::Listed(HWND window) const {
  return windows_->Find(window);
}

WindowBackend::Outcome GnomeBackend::Show(HWND window, bool& wasVisible) {
  const GnomeWindows::Window* found = Current(window);
  if (found == nullptr) return Outcome::kGone;
  wasVisible = true;
  // The shell brings a minimized window back when it is activated; a minimized one stays
  // minimized, as on X11.
  if (found->minimized) return Outcome::kDone;
  return FromAnswer(windows_->Activate(window));
}

WindowBackend::Outcome GnomeBackend::Minimize(HWND window) {
  return FromAnswer(windows_->Minimize(window));
}

WindowBackend::Outcome GnomeBackend::OuterRect(HWND window, RECT& outer) {
  const GnomeWindows::Window* found = Current(window);
  if (found == nullptr) return Outcome::kGone;
  outer = found->frame;
  return Outcome::kDone;
}

WindowBackend::Outcome GnomeBackend::Move(HWND window, int left, int top, int width, int height) {
  // A window that is gone says so before a size that leaves no frame (the size the form reads of
  // a gone window) is refused.
  if (width <= 0 || height <= 0)
    return Current(window) != nullptr ? Outcome::kInvalid : Outcome::kGone;
  // The frame keeps its size: the form asks for the size the window has.
  return FromAnswer(windows_->MoveFrame(window, left, top));
}

std::vector<WindowBackend::Facts> GnomeBackend::Describe(const std::vector<HWND>& windows) {
  std::vector<Facts> facts(windows.size());
  // One call of the extension for all of them.
  const bool read = windows_->Refresh() == GnomeWindows::Answer::kDone;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const GnomeWindows::Window* found = read ? windows_->Find(windows[i]) : nullptr;
    if (found == nullptr) {
      facts[i].gone = true;
      continue;
    }
    facts[i].outer = found->frame;
    facts[i].minimized = found->minimized;
  }
  return facts;
}

bool GnomeBackend::Screens(RECT& workArea, std::vector<RECT>& monitors) {
  return WlOutputs::Screens(workArea, monitors);
}
