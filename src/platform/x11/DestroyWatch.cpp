#include "platform/x11/DestroyWatch.h"

#include "platform/x11/XConnection.h"

DestroyWatch::DestroyWatch(const XConnection& x) : x_(x) {
  outer_ = x_.SetEventObserver(this);
}

DestroyWatch::~DestroyWatch() {
  x_.SetEventObserver(outer_);
  for (xcb_window_t window : watched_) {
    if (!destroyed_.contains(window)) Select(window, Others(window));
  }
  xcb_flush(x_.Get());
}

void DestroyWatch::Select(xcb_window_t window, std::uint32_t mask) const {
  xcb_change_window_attributes(x_.Get(), window, XCB_CW_EVENT_MASK, &mask);
}

void DestroyWatch::Watch(const std::vector<xcb_window_t>& windows) {
  ++listing_;
  // The usual rebuild lists what the last one did, in the same order, and nothing listed has
  // gone: nothing to change, and no sort of the listing to find that out.
  if (destroyed_.empty() && windows == lastListing_) return;
  lastListing_ = windows;
  std::vector<xcb_window_t> listed(windows);
  std::sort(listed.begin(), listed.end());
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
  // The usual rebuild lists what the last one did, and nothing listed has gone: no selection
  // changes, and the windows need no lookups one by one.
  if (destroyed_.empty() && listed == watched_) return;
  for (xcb_window_t window : watched_) {
    if (!std::binary_search(listed.begin(), listed.end(), window) && !destroyed_.contains(window) &&
        (Others(window) & kMask) == 0) {
      Select(window, Others(window));
    }
  }
  for (xcb_window_t window : listed) {
    // Listed although noted destroyed: either its destroy came after the listing, or the id
    // names a new window now. Selecting it again tells which: a BadWindow marks it destroyed.
    const bool noted = destroyed_.erase(window) > 0;
    const std::uint32_t others = Others(window);
    if (noted || (!Watches(window) && (others & kMask) == 0)) Select(window, kMask | others);
  }
  watched_ = std::move(listed);
  std::erase_if(destroyed_, [&](const auto& entry) { return entry.second + 1 < listing_; });
}

bool DestroyWatch::Destroyed(xcb_window_t window, bool readSocket) {
  x_.DrainEvents(readSocket);
  return destroyed_.contains(window);
}

void DestroyWatch::Note(const xcb_generic_event_t& event) {
  if (outer_ != nullptr) outer_->Note(event);
  const std::uint8_t type = event.response_type & 0x7F;
  xcb_window_t gone = XCB_WINDOW_NONE;
  if (type == XCB_DESTROY_NOTIFY) {
    gone = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
  } else if (type == 0) {
    const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
    if (error.error_code == XCB_WINDOW && error.major_code == XCB_CHANGE_WINDOW_ATTRIBUTES) {
      gone = error.resource_id;
    }
  }
  if (gone != XCB_WINDOW_NONE && Watches(gone)) destroyed_.emplace(gone, listing_);
}
