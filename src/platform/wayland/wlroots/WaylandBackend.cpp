#include "platform/wayland/wlroots/WaylandBackend.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/ProcessNameCache.h"
#include "platform/wayland/WlConnection.h"

namespace {

// The largest string a Wayland message carries: libwayland's buffers hold 4096 bytes, and a
// message with one string argument has an 8-byte header, the string's 4-byte length and its
// terminating zero, padded to 4 bytes. The compositor drops a client it cannot send one to.
constexpr std::size_t kLongestString = 4096 - 8 - 4 - 1;

// How long Close waits for the compositor to tell a toplevel minimized; it tells at once on the
// request, well inside this on a loaded machine.
constexpr int kMinimizedMs = 1000;

// The pool's slots of the two connections.
constexpr int kListSlot = 0;
constexpr int kOwnersSlot = 1;

}  // namespace

WaylandBackend::WaylandBackend(std::unique_ptr<WlToplevels> toplevels,
                               std::unique_ptr<OwnerSource> owners,
                               std::unique_ptr<CompositorCommands> commands)
    : toplevels_(std::move(toplevels)), owners_(std::move(owners)), commands_(std::move(commands)) {
  // Broken from the start, it is told as a break while running is, and the list works again
  // once a later connection does.
  if (toplevels_->Broken()) Reconnect();
  WatchConnections();
}

WaylandBackend::~WaylandBackend() = default;

WindowBackend::Capabilities WaylandBackend::Can() const {
  // The protocol tells no stacking order, no toplevel's place or size, and has no request that
  // moves or withdraws one; the program's own window is the toolkit's Wayland surface. The
  // compositor's own channel may tell the frame and move.
  const bool places = commands_->Places();
  return Capabilities{.outerRect = places, .move = places};
}

void WaylandBackend::WatchConnections() {
  pool_.Watch(kListSlot, toplevels_->Broken() ? -1 : toplevels_->FileDescriptor());
  pool_.Watch(kOwnersSlot, owners_->Descriptor());
}

int WaylandBackend::EventDescriptor() {
  return pool_.Descriptor();
}

bool WaylandBackend::ReadEvents() {
  if (!toplevels_->Broken() && !toplevels_->DispatchArrived()) Reconnect();
  owners_->ReadArrived();
  WatchConnections();
  return true;
}

bool WaylandBackend::Reconnect() {
  if (const std::optional<WlToplevels::ProtocolError> error = toplevels_->EndedWith()) {
    if (!told_) {
      std::fprintf(stderr,
                   "Quandrel: the compositor ended the window list's connection with protocol "
                   "error %u on %s@%u\n",
                   error->code, error->interface.empty() ? "?" : error->interface.c_str(),
                   error->id);
    }
  } else if (!WlConnection::CompositorAnswers()) {
    WlConnection::CompositorGone();
  } else if (!told_) {
    std::fprintf(stderr,
                 "Quandrel: the compositor dropped the window list's connection although it "
                 "still runs: %s\n",
                 DropCause().c_str());
  }
  told_ = true;
  const bool works = Reopen();
  // A broken connection's descriptor stays readable: it leaves the pool until another works.
  WatchConnections();
  return works;
}

bool WaylandBackend::Reopen() {
  std::unique_ptr<WlToplevels> reopened =
      WlToplevels::Open(std::max(toplevels_->LastHandle(), standIns_.LastHandle()));
  if (!reopened || reopened->Broken()) return false;
  toplevels_ = std::move(reopened);
  told_ = false;
  std::fputs("Quandrel: the window list's connection works again\n", stderr);
  return true;
}

std::string WaylandBackend::DropCause() const {
  const std::string told = commands_->OverlongName(kLongestString);
  if (!told.empty()) return told;
  return "most likely a title or app id longer than the " + std::to_string(kLongestString) +
         " bytes a Wayland message carries";
}

const WlToplevels::Toplevel* WaylandBackend::Current(HWND window) {
  // A compositor that does not answer in time leaves what it told before.
  if (toplevels_->Roundtrip() || !toplevels_->Broken()) return toplevels_->Find(window);
  if (standIns_.Find(window) == nullptr) return nullptr;
  standIns_.Update(*commands_, toplevels_->LastHandle());
  return standIns_.Find(window);
}

const WlToplevels::Toplevel* WaylandBackend::Known(HWND window) const {
  const WlToplevels::Toplevel* toplevel = toplevels_->Find(window);
  return toplevel != nullptr ? toplevel : standIns_.Find(window);
}

bool WaylandBackend::List(const std::function<bool(HWND)>& visit) {
  const bool broken = toplevels_->Broken() || (!toplevels_->Roundtrip() && toplevels_->Broken());
  const bool works = broken ? Reconnect() : true;
  std::vector<HWND> handles;
  if (works) {
    standIns_.Clear();
    handles = toplevels_->Handles();
  } else if (standIns_.Update(*commands_, toplevels_->LastHandle())) {
    // The channel lists what the protocol's list cannot, until a new connection works.
    handles = standIns_.Handles();
  } else {
    return false;
  }
  owners_->BeginListing();
  WatchConnections();
  ProcessNameCache names;
  const bool outer = listing_;
  listing_ = true;
  for (const HWND window : handles) {
    if (!visit(window)) break;
  }
  listing_ = outer;
  return true;
}

bool WaylandBackend::ExistsAsKnown(HWND window) {
  // What has arrived counts; a toplevel closed since is gone without a round trip.
  if (!toplevels_->DispatchArrived()) return standIns_.Find(window) != nullptr;
  return toplevels_->Find(window) != nullptr;
}

bool WaylandBackend::Arrive() {
  return toplevels_->DispatchArrived();
}

WindowBackend::Outcome WaylandBackend::OwnerProcess(HWND window, DWORD& processId) {
  toplevels_->DispatchArrived();
  const WlToplevels::Toplevel* toplevel = Known(window);
  if (toplevel == nullptr) return Outcome::kGone;
  if (!listing_) {
    owners_->BeginListing();
    WatchConnections();
  }
  processId = owners_->PidOf(toplevel->appId, toplevel->title);
  return Outcome::kDone;
}

WindowBackend::Outcome WaylandBackend::Show(HWND window, bool& wasVisible) {
  const WlToplevels::Toplevel* toplevel = Current(window);
  if (toplevel == nullptr) return Outcome::kGone;
  // Every toplevel the compositor announces is mapped; a minimized one counts as visible.
  wasVisible = true;
  // A minimized window stays minimized: activating it would bring it back on most compositors.
  if (toplevel->minimized || commands_->Minimized(*toplevel)) return Outcome::kDone;
  if (toplevel->channelId != 0) return commands_->Activate(*toplevel);
  toplevels_->Activate(window);
  return Outcome::kDone;
}

WindowBackend::Outcome WaylandBackend::Minimize(HWND window) {
  const WlToplevels::Toplevel* toplevel = Current(window);
  if (toplevel == nullptr) return Outcome::kGone;
  if (const std::optional<Outcome> own = commands_->Minimize(*toplevel)) return *own;
  return toplevels_->Minimize(window) ? Outcome::kDone : Outcome::kGone;
}

WindowBackend::Outcome WaylandBackend::MinimizeConfirmed(HWND window) {
  const WlToplevels::Toplevel* toplevel = Current(window);
  if (toplevel == nullptr) return Outcome::kGone;
  if (const std::optional<Outcome> own = commands_->Minimize(*toplevel)) return *own;
  if (toplevel->minimized) return Outcome::kDone;
  if (!toplevels_->Minimize(window)) return Outcome::kGone;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMinimizedMs);
  // The round trip brings what the compositor did on the request; a later state comes as an
  // event of its own.
  bool answered = toplevels_->Roundtrip();
  for (;;) {
    toplevel = toplevels_->Find(window);
    if (toplevel == nullptr) return Outcome::kGone;
    if (toplevel->minimized) return Outcome::kDone;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0 || toplevels_->Broken()) break;
    if (answered) {
      pollfd ready{toplevels_->FileDescriptor(), POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
      if (!toplevels_->DispatchArrived()) break;
    } else {
      answered = toplevels_->Roundtrip();
    }
  }
  return Outcome::kRefused;
}

WindowBackend::Outcome WaylandBackend::OuterRect(HWND window, RECT& outer) {
  const WlToplevels::Toplevel* toplevel = Current(window);
  if (toplevel == nullptr) return Outcome::kGone;
  return commands_->OuterRect(*toplevel, outer);
}

WindowBackend::Outcome WaylandBackend::Move(HWND window, int left, int top, int width, int height) {
  const WlToplevels::Toplevel* toplevel = Current(window);
  if (toplevel == nullptr) return Outcome::kGone;
  return commands_->Move(*toplevel, left, top, width, height);
}

std::vector<WindowBackend::Facts> WaylandBackend::Describe(const std::vector<HWND>& windows) {
  std::vector<Facts> facts(windows.size());
  // One round trip for all of them; the protocol tells no place, but the states.
  toplevels_->Roundtrip();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const WlToplevels::Toplevel* toplevel = toplevels_->Find(windows[i]);
    if (toplevel == nullptr) {
      facts[i].gone = true;
      continue;
    }
    // Every toplevel the compositor announces is mapped.
    facts[i].hidden = false;
    facts[i].minimized = toplevel->minimized;
    facts[i].maximized = toplevel->maximized;
  }
  return facts;
}
