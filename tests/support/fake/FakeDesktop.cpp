/*
 * Answers the window backend's calls from a vector of windows and a handle for the active one,
 * with no display behind them. Calls that name a window look it up by handle, through Find to read
 * and Edit to change, and report kGone when it is not in the table. Position in the vector is the
 * stacking order, so raising a window means moving its entry to the front. Removing, hiding or
 * minimizing the active window leaves none active.
 */
#include "FakeDesktop.h"

#include <algorithm>
#include <memory>

#include "platform/Utf8.h"

FakeDesktop& FakeDesktop::Install() {
  auto desktop = std::make_unique<FakeDesktop>();
  // Taken before the move, which empties the pointer but leaves the object at its address.
  FakeDesktop& installed = *desktop;
  WindowBackend::Select(std::move(desktop));
  return installed;
}

HWND FakeDesktop::Add(const std::string& title, DWORD pid) {
  Window window;
  // Handles count up and are not reused, so the handle of a removed window stays unknown.
  window.handle = next_++;
  window.title = title;
  window.pid = pid;
  windows.insert(windows.begin(), window);
  return window.handle;
}

void FakeDesktop::Remove(HWND window) {
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [window](const Window& w) { return w.handle == window; }),
                windows.end());
  if (active_ == window) active_ = 0;
}

const FakeDesktop::Window* FakeDesktop::Find(HWND window) const {
  const auto found = std::find_if(windows.begin(), windows.end(),
                                  [window](const Window& w) { return w.handle == window; });
  return found != windows.end() ? &*found : nullptr;
}

// The pointer leads into the vector: adding, removing or raising a window makes it stale.
FakeDesktop::Window* FakeDesktop::Edit(HWND window) {
  return const_cast<Window*>(Find(window));
}

bool FakeDesktop::List(const std::function<bool(HWND)>& visit) {
  // A copy: a visit may change the table.
  const std::vector<Window> listed = windows;
  // A window the visit removes still gets its turn, and one it adds does not. Stopping early still
  // returns true.
  for (const Window& window : listed) {
    if (!visit(window.handle)) break;
  }
  return true;
}

WindowBackend::Outcome FakeDesktop::ConfirmExists(HWND window) {
  return ExistsAsKnown(window) ? Outcome::kDone : Outcome::kGone;
}

WindowBackend::Outcome FakeDesktop::Title(HWND window, std::size_t maxBytes, std::string& title) {
  const Window* found = Find(window);
  if (found == nullptr) return Outcome::kGone;
  title = found->title.substr(0, Utf8::CutLength(found->title, maxBytes));
  return Outcome::kDone;
}

WindowBackend::Outcome FakeDesktop::OwnerProcess(HWND window, DWORD& processId) {
  const Window* found = Find(window);
  if (found == nullptr) return Outcome::kGone;
  processId = found->pid;
  return Outcome::kDone;
}

WindowBackend::Outcome FakeDesktop::Show(HWND window, bool& wasVisible) {
  Window* found = Edit(window);
  if (found == nullptr) return Outcome::kGone;
  wasVisible = found->visible;
  found->visible = true;
  // A minimized window stays so; any other comes to the top, active.
  if (!found->iconic) {
    // Copied before Remove, which shifts the entries and clears the active handle; hence active_
    // is set last. With A, B, C listed, showing B gives B, A, C.
    const Window shown = *found;
    Remove(window);
    windows.insert(windows.begin(), shown);
    active_ = window;
  }
  return Outcome::kDone;
}

WindowBackend::Outcome FakeDesktop::Hide(HWND window, bool& wasVisible) {
  Window* found = Edit(window);
  if (found == nullptr) return Outcome::kGone;
  wasVisible = found->visible;
  found->visible = false;
  if (active_ == window) active_ = 0;
  return Outcome::kDone;
}

WindowBackend::Outcome FakeDesktop::Minimize(HWND window) {
  Window* found = Edit(window);
  if (found == nullptr) return Outcome::kGone;
  found->iconic = true;
  if (active_ == window) active_ = 0;
  return Outcome::kDone;
}

WindowBackend::Outcome FakeDesktop::MinimizeConfirmed(HWND window) {
  if (!ExistsAsKnown(window)) return Outcome::kGone;
  // Checked after existence, so a missing window gives kGone whatever outcome the test chose.
  if (minimizeConfirmed != Outcome::kDone) return minimizeConfirmed;
  return Minimize(window);
}

WindowBackend::Outcome FakeDesktop::OuterRect(HWND window, RECT& outer) {
  const Window* found = Find(window);
  if (found == nullptr) return Outcome::kGone;
  outer = found->outer;
  return Outcome::kDone;
}

WindowBackend::Outcome FakeDesktop::Move(HWND window, int left, int top, int width, int height) {
  Window* found = Edit(window);
  if (found == nullptr) return Outcome::kGone;
  // The size becomes far edges: 300 by 200 at 10, 20 is stored as 10, 20, 310, 220.
  found->outer = RECT{left, top, left + width, top + height};
  return Outcome::kDone;
}
