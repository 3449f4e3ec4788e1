#include "platform/wayland/WaylandBackend.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ProcessNameCache.h"
#include "platform/wayland/SwayOwners.h"
#include "platform/wayland/SwayTree.h"
#include "platform/wayland/WlConnection.h"

namespace {

// The largest string a Wayland message carries: libwayland's buffers hold 4096 bytes, and a
// message with one string argument has an 8-byte header, the string's 4-byte length and its
// terminating zero, padded to 4 bytes. The compositor drops a client it cannot send one to.
constexpr std::size_t kLongestString = 4096 - 8 - 4 - 1;

// The pool's slots of the two connections.
constexpr int kListSlot = 0;
constexpr int kOwnersSlot = 1;

}  // namespace

WaylandBackend::WaylandBackend(std::unique_ptr<WlToplevels> toplevels)
    : toplevels_(std::move(toplevels)),
      owners_(std::make_unique<SwayOwners>()),
      minimizes_(!owners_->Connected()) {
  // Broken from the start, it is told as a break while running is, and the list works again
  // once a later connection does.
  if (toplevels_->Broken()) Broke();
  WatchConnections();
}

WaylandBackend::~WaylandBackend() = default;

WindowBackend::Capabilities WaylandBackend::Can() const {
  // The protocol tells no stacking order, no toplevel's place or size, and has no request that
  // moves or withdraws one; the program's own window is the toolkit's Wayland surface.
  return Capabilities{};
}

void WaylandBackend::WatchConnections() {
  pool_.Watch(kListSlot, toplevels_->Broken() ? -1 : toplevels_->FileDescriptor());
  pool_.Watch(kOwnersSlot, owners_->Descriptor());
}

int WaylandBackend::EventDescriptor() {
  return pool_.Descriptor();
}

bool WaylandBackend::ReadEvents() {
  if (!toplevels_->Broken() && !toplevels_->DispatchArrived()) Broke();
  owners_->ReadArrived();
  WatchConnections();
  return true;
}

bool WaylandBackend::Broke() {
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
  std::unique_ptr<WlToplevels> reopened = WlToplevels::Open(toplevels_->LastHandle());
  if (!reopened || reopened->Broken()) return false;
  toplevels_ = std::move(reopened);
  told_ = false;
  std::fputs("Quandrel: the window list's connection works again\n", stderr);
  return true;
}

std::string WaylandBackend::DropCause() const {
  // sway's IPC carries what the protocol could not: the view whose name is too long.
  SwayTree tree;
  const SwayTree::View* longest = nullptr;
  std::size_t length = 0;
  for (const SwayTree::View& view : tree.Views()) {
    const std::size_t own = std::max(view.title.size(), view.appId.size());
    if (own > length) {
      longest = &view;
      length = own;
    }
  }
  if (longest != nullptr && length > kLongestString) {
    const bool title = longest->title.size() >= longest->appId.size();
    return "the " + std::string(title ? "title" : "app id") + " of a window of process " +
           std::to_string(longest->pid) + " is " + std::to_string(length) +
           " bytes long, more than the " + std::to_string(kLongestString) +
           " bytes a Wayland message carries; the list works again once it is shorter";
  }
  return "most likely a title or app id longer than the " + std::to_string(kLongestString) +
         " bytes a Wayland message carries";
}

const WlToplevels::Toplevel* WaylandBackend::Current(HWND window) {
  // A compositor that does not answer in time leaves what it told before.
  return toplevels_->Roundtrip() || !toplevels_->Broken() ? toplevels_->Find(window) : nullptr;
}

bool WaylandBackend::List(const std::function<bool(HWND)>& visit) {
  const bool broken = toplevels_->Broken() || (!toplevels_->Roundtrip() && toplevels_->Broken());
  const bool works = broken ? Broke() : true;
  if (!works) return false;
  owners_->BeginListing();
  WatchConnections();
  ProcessNameCache names;
  const bool outer = listing_;
  listing_ = true;
  for (const HWND window : toplevels_->Handles()) {
    if (!visit(window)) break;
  }
  listing_ = outer;
  return true;
}

bool WaylandBackend::Exists(HWND window) {
  // What has arrived counts; a toplevel closed since is gone without a round trip.
  if (!toplevels_->DispatchArrived()) return false;
  return toplevels_->Find(window) != nullptr;
}

WindowBackend::Outcome WaylandBackend::Check(HWND window) {
  return Current(window) != nullptr ? Outcome::kDone : Outcome::kGone;
}

WindowBackend::Outcome WaylandBackend::Title(HWND window, std::size_t /*maxBytes*/,
                                             std::string& title) {
  toplevels_->DispatchArrived();
  const WlToplevels::Toplevel* toplevel = toplevels_->Find(window);
  if (toplevel == nullptr) return Outcome::kGone;
  title = toplevel->title;
  return Outcome::kDone;
}

WindowBackend::Outcome WaylandBackend::OwnerProcess(HWND window, DWORD& processId) {
  toplevels_->DispatchArrived();
  const WlToplevels::Toplevel* toplevel = toplevels_->Find(window);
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
  if (!toplevel->minimized) toplevels_->Activate(window);
  return Outcome::kDone;
}

WindowBackend::Outcome WaylandBackend::Hide(HWND window, bool& /*wasVisible*/) {
  return Current(window) != nullptr ? Outcome::kNotOffered : Outcome::kGone;
}

WindowBackend::Outcome WaylandBackend::Minimize(HWND window) {
  if (Current(window) == nullptr) return Outcome::kGone;
  if (!minimizes_) return Outcome::kNotOffered;
  return toplevels_->Minimize(window) ? Outcome::kDone : Outcome::kGone;
}

WindowBackend::Outcome WaylandBackend::OuterRect(HWND window, RECT& /*outer*/) {
  return Current(window) != nullptr ? Outcome::kNotOffered : Outcome::kGone;
}

WindowBackend::Outcome WaylandBackend::Move(HWND window, int, int, int, int) {
  return Current(window) != nullptr ? Outcome::kNotOffered : Outcome::kGone;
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
