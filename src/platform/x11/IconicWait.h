#pragma once
// Waits, for a bounded time, for the window manager's answer to a request to iconify a window:
// the window's WM_STATE turning Iconic. A manager that will not iconify the window gives no
// answer at all, so only the deadline ends the wait for it; one that does answers within a few
// milliseconds. The wait watches the window's property changes on the services' connection and
// hands every event it takes on to the connection's observer, as the connection itself would.

#include <xcb/xcb.h>

#include "platform/WindowBackend.h"
#include "platform/x11/XEventObserver.h"

class XConnection;

class IconicWait final : public XEventObserver {
 public:
  // Selects the window's property changes on top of what this connection already selects on it
  // (ourMask, the window's attributes' your_event_mask), before the request goes out, so that
  // no answer is missed.
  IconicWait(const XConnection& x, xcb_window_t window, std::uint32_t ourMask);
  // Gives the window back its former selection.
  ~IconicWait();
  IconicWait(const IconicWait&) = delete;
  IconicWait& operator=(const IconicWait&) = delete;

  // kDone once the window is iconic, kGone once it has gone, kRefused when neither came to pass
  // within timeoutMs.
  WindowBackend::Outcome Await(int timeoutMs);

  void Note(const xcb_generic_event_t& event) override;

 private:
  // One read of WM_STATE: kDone for iconic, kGone, or kRefused for any other state.
  WindowBackend::Outcome Read() const;

  const XConnection& x_;
  xcb_window_t window_;
  std::uint32_t ourMask_;
  XEventObserver* outer_ = nullptr;
  bool changed_ = false;
};
