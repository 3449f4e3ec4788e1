#include "platform/DestroyWatch.h"

#include <cstdint>

#include "platform/XConnection.h"

DestroyWatch::DestroyWatch(const XConnection& x, const std::vector<xcb_window_t>& windows)
    : x_(x), watched_(windows.begin(), windows.end()) {
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  for (xcb_window_t window : windows) {
    xcb_change_window_attributes(x_.Get(), window, XCB_CW_EVENT_MASK, &mask);
  }
  outer_ = x_.SetEventObserver(this);
}

DestroyWatch::~DestroyWatch() {
  x_.SetEventObserver(outer_);
  const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
  for (xcb_window_t window : watched_) {
    if (!destroyed_.contains(window)) {
      xcb_change_window_attributes(x_.Get(), window, XCB_CW_EVENT_MASK, &none);
    }
  }
  xcb_flush(x_.Get());
}

bool DestroyWatch::Destroyed(xcb_window_t window, bool readSocket) {
  x_.DrainEvents(readSocket);
  return destroyed_.contains(window);
}

void DestroyWatch::Note(const xcb_generic_event_t& event) {
  if (outer_ != nullptr) outer_->Note(event);
  const std::uint8_t type = event.response_type & 0x7F;
  if (type == XCB_DESTROY_NOTIFY) {
    const auto& destroy = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
    if (watched_.contains(destroy.window)) destroyed_.insert(destroy.window);
  } else if (type == 0) {
    const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
    if (error.error_code == XCB_WINDOW && error.major_code == XCB_CHANGE_WINDOW_ATTRIBUTES &&
        watched_.contains(error.resource_id)) {
      destroyed_.insert(error.resource_id);
    }
  }
}
