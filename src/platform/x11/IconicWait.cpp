/*
 * Watches a window's WM_STATE by joining the connection's chain of event observers for the
 * lifetime of the object. Note only raises a flag; Await drains events, and when the flag is up
 * asks the server for the actual state. Waits on one connection must end in the reverse order of
 * their start, since each puts back the observer it found.
 */
#include "platform/x11/IconicWait.h"

#include <poll.h>

#include <chrono>

#include "platform/x11/WmState.h"
#include "platform/x11/XConnection.h"

IconicWait::IconicWait(const XConnection& x, xcb_window_t window, std::uint32_t ourMask)
    : x_(x), window_(window), ourMask_(ourMask) {
  // A new mask replaces this connection's old one on the window, so ourMask has to be included to
  // keep its events coming.
  const std::uint32_t mask = ourMask_ | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(x_.Get(), window_, XCB_CW_EVENT_MASK, &mask);
  outer_ = x_.SetEventObserver(this);
}

IconicWait::~IconicWait() {
  x_.SetEventObserver(outer_);
  // A window gone meanwhile makes this an error event, which the next drain drops.
  xcb_change_window_attributes(x_.Get(), window_, XCB_CW_EVENT_MASK, &ourMask_);
  xcb_flush(x_.Get());
}

void IconicWait::Note(const xcb_generic_event_t& event) {
  if (outer_ != nullptr) outer_->Note(event);
  const std::uint8_t type = event.response_type & 0x7F;
  if (type == XCB_PROPERTY_NOTIFY) {
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.window == window_ && notify.atom == x_.Atoms().wmState) changed_ = true;
  } else if (type == XCB_DESTROY_NOTIFY) {
    if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_) {
      changed_ = true;
    }
  }
}

WindowBackend::Outcome IconicWait::Read() const {
  const WmState::Result state = WmState::Receive(x_, WmState::Send(x_, window_));
  if (state.windowGone) return WindowBackend::Outcome::kGone;
  return state.state == IcccmState::Iconic ? WindowBackend::Outcome::kDone
                                           : WindowBackend::Outcome::kRefused;
}

WindowBackend::Outcome IconicWait::Await(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  xcb_flush(x_.Get());
  while (!x_.Broken()) {
    x_.DrainEvents();
    if (changed_) {
      // Cleared before the read, so that a change noted while the reply is awaited causes another
      // read.
      changed_ = false;
      const WindowBackend::Outcome outcome = Read();
      if (outcome != WindowBackend::Outcome::kRefused) return outcome;
      // The reply may have brought events along that the socket no longer shows.
      continue;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd fd{xcb_get_file_descriptor(x_.Get()), POLLIN, 0};
    // The result is not needed: after an event, a timeout or an interruption the loop drains again
    // and recomputes the time left.
    poll(&fd, 1, static_cast<int>(left));
  }
  if (x_.Broken()) return WindowBackend::Outcome::kGone;
  // One last read at the deadline decides by the state itself, even if no event announced it.
  return Read();
}
