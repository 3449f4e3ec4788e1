#include "platform/wayland/kwin/KwinBackend.h"

#include <QDeadlineTimer>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/linux/ProcessNameCache.h"
#include "platform/wayland/WlConnection.h"
#include "platform/wayland/WlOutputs.h"

namespace {

constexpr std::uint32_t kActive = 0x1;
constexpr std::uint32_t kMinimized = 0x2;

}  // namespace

KwinBackend::KwinBackend(std::unique_ptr<KwinWindows> windows) : windows_(std::move(windows)) {
  pool_.Watch(0, windows_->FileDescriptor());
}

KwinBackend::~KwinBackend() = default;

namespace {

// The protocol's state flag of a maximized window.
constexpr std::uint32_t kMaximizedFlag = 0x4;

}  // namespace

WindowBackend::Capabilities KwinBackend::Can() const {
  // KWin withdraws no other client's window on request.
  return Capabilities{.stackingOrder = true, .outerRect = true, .move = true, .hide = false};
}

int KwinBackend::EventDescriptor() {
  return pool_.Descriptor();
}

bool KwinBackend::ReadEvents() {
  if (!windows_->Broken() && !windows_->DispatchArrived()) Reconnect();
  return true;
}

bool KwinBackend::Reconnect() {
  KwinWindows::Offer offer = KwinWindows::Offer::kNotKwin;
  std::unique_ptr<KwinWindows> reopened = KwinWindows::Open(windows_->LastHandle(), &offer);
  if (!reopened) {
    // A compositor that takes no connection any more has gone; one that still does dropped or
    // refused this one, or is stalled.
    if (offer == KwinWindows::Offer::kNotKwin && !WlConnection::CompositorAnswers()) {
      WlConnection::CompositorGone();
    }
    std::fputs(offer == KwinWindows::Offer::kRefused
                   ? "Quandrel: KWin no longer grants the window list\n"
                   : "Quandrel: KWin dropped the window list's connection although it still runs; "
                     "the next rebuild tries again\n",
               stderr);
    return false;
  }
  windows_ = std::move(reopened);
  pool_.Watch(0, windows_->FileDescriptor());
  std::fputs("Quandrel: the window list's connection to KWin works again\n", stderr);
  return true;
}

const KwinWindows::Window* KwinBackend::Current(HWND window) {
  // A KWin that does not answer in time leaves what it told before.
  if (!windows_->Roundtrip() && windows_->Broken() && !Reconnect()) return nullptr;
  return windows_->Find(window);
}

bool KwinBackend::List(const std::function<bool(HWND)>& visit) {
  // One deadline for the whole rebuild: the round trip and the stacking order's script.
  const QDeadlineTimer deadline(WlConnection::kAnswerMs);
  if (windows_->Broken() && !Reconnect()) return false;
  if (windows_->Roundtrip()) {
    if (std::optional<std::vector<KwinWindows::Stacked>> order =
            scripting_.StackingOrder(deadline)) {
      windows_->SetStacking(*order);
      stackingTold_ = false;
    } else if (!stackingTold_) {
      stackingTold_ = true;
      std::fputs(
          "Quandrel: KWin's scripting did not tell the stacking order in time; the list "
          "keeps the order it last told, the newest windows first\n",
          stderr);
    }
  } else if (windows_->Broken() && !Reconnect()) {
    return false;
  }
  ProcessNameCache names;
  for (const HWND window : windows_->Handles()) {
    if (!visit(window)) break;
  }
  return true;
}

bool KwinBackend::Arrive() {
  return windows_->DispatchArrived();
}

const KwinWindows::Window* KwinBackend::Listed(HWND window) const {
  return windows_->Find(window);
}

WindowBackend::Outcome KwinBackend::Show(HWND window, bool& wasVisible) {
  const KwinWindows::Window* found = Current(window);
  if (found == nullptr) return Outcome::kGone;
  wasVisible = true;
  // KWin brings a minimized window back when it is activated; a minimized one stays minimized,
  // as on X11.
  if (!found->Minimized()) windows_->SetState(window, kActive, kActive);
  return Outcome::kDone;
}

WindowBackend::Outcome KwinBackend::Minimize(HWND window) {
  if (Current(window) == nullptr) return Outcome::kGone;
  return windows_->SetState(window, kMinimized, kMinimized) ? Outcome::kDone : Outcome::kGone;
}

WindowBackend::Outcome KwinBackend::OuterRect(HWND window, RECT& outer) {
  const KwinWindows::Window* found = Current(window);
  if (found == nullptr) return Outcome::kGone;
  if (!found->frame) return Outcome::kNotOffered;
  outer = *found->frame;
  return Outcome::kDone;
}

WindowBackend::Outcome KwinBackend::Move(HWND window, int left, int top, int width, int height) {
  const KwinWindows::Window* found = Current(window);
  if (found == nullptr) return Outcome::kGone;
  if (width <= 0 || height <= 0) return Outcome::kInvalid;
  // A window KWin's stacking order has not told apart from another cannot be named to KWin.
  if (found->uuid.empty()) return Outcome::kNotOffered;
  return scripting_.MoveFrame(found->uuid, left, top, width, height) ? Outcome::kDone
                                                                     : Outcome::kNotOffered;
}

std::vector<WindowBackend::Facts> KwinBackend::Describe(const std::vector<HWND>& windows) {
  std::vector<Facts> facts(windows.size());
  // One round trip for all of them; a KWin that does not answer in time leaves what it told.
  if (!windows_->Roundtrip() && windows_->Broken() && !Reconnect()) {
    for (Facts& fact : facts) fact.gone = true;
    return facts;
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const KwinWindows::Window* found = windows_->Find(windows[i]);
    if (found == nullptr) {
      facts[i].gone = true;
      continue;
    }
    facts[i].outer = found->frame;
    // KWin announces only the windows it maps: none is withdrawn.
    facts[i].hidden = false;
    facts[i].minimized = found->Minimized();
    facts[i].maximized = (found->state & kMaximizedFlag) != 0;
  }
  return facts;
}

bool KwinBackend::Screens(RECT& workArea, std::vector<RECT>& monitors) {
  return WlOutputs::Screens(workArea, monitors);
}
