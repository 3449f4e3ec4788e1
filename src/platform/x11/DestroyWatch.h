#pragma once
// Tells, without a round trip, whether a window listed by an EnumWindows call has been destroyed
// since. It selects StructureNotify on each listed window (our connection's own selection,
// invisible to other clients), so the server sends a DestroyNotify when the window goes; a window
// destroyed before the selection arrived shows up as a BadWindow error of that selection.
//
// Why no round trip is needed: the server writes the DestroyNotify to our connection while it
// processes the destroying request, and flushes it no later than the destroying client's own
// reply, so once that client knows its window is gone the event is already readable here.
//
// One watch lives as long as its connection and keeps its selections from one listing to the
// next: a desktop's windows mostly stay, and selecting and dropping each of them at every listing
// cost two requests per window. Between listings the selected windows' other structure events
// (moves, maps) arrive too; whoever runs an event loop reads them as they come (see
// ServiceEvents.h), and every service call drops what has piled up.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/x11/XEventObserver.h"

class XConnection;

class DestroyWatch final : public XEventObserver {
 public:
  explicit DestroyWatch(const XConnection& x);
  ~DestroyWatch();
  DestroyWatch(const DestroyWatch&) = delete;
  DestroyWatch& operator=(const DestroyWatch&) = delete;

  // A new listing: selects the windows not selected yet and drops the selection of the windows no
  // longer listed. Sends requests only; reads nothing.
  void Watch(const std::vector<xcb_window_t>& windows);
  bool Watches(xcb_window_t window) const {
    return std::binary_search(watched_.begin(), watched_.end(), window);
  }
  // Reads what the server has sent so far, then answers. readSocket false settles for what has
  // already been read.
  bool Destroyed(xcb_window_t window, bool readSocket = true);
  // Called for each event read from the connection.
  void Note(const xcb_generic_event_t& event) override;
  // What another reader of this connection's events selects on a window: the server keeps one
  // selection per connection and window, so each selection sent is the union of both.
  void ShareSelections(std::function<std::uint32_t(xcb_window_t)> others) {
    others_ = std::move(others);
  }
  // The events the watch itself selects on window.
  std::uint32_t Selection(xcb_window_t window) const {
    return Watches(window) && !destroyed_.contains(window) ? kMask
                                                           : std::uint32_t{XCB_EVENT_MASK_NO_EVENT};
  }

 private:
  static constexpr std::uint32_t kMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;

  std::uint32_t Others(xcb_window_t window) const {
    return others_ ? others_(window) : std::uint32_t{XCB_EVENT_MASK_NO_EVENT};
  }
  void Select(xcb_window_t window, std::uint32_t mask) const;

  const XConnection& x_;
  XEventObserver* outer_ = nullptr;
  // Sorted, without repeats. A hash set's node per window cost ten times as much with 10,000
  // windows, and a listing held two such sets at its peak.
  std::vector<xcb_window_t> watched_;
  // The last listing as it was given (stacking order).
  std::vector<xcb_window_t> lastListing_;
  // Destroyed watched windows, with the listing in which they were last listed: an outer listing
  // (an enumeration inside another's callback) may still ask about them, later ones will not.
  std::unordered_map<xcb_window_t, std::uint64_t> destroyed_;
  std::uint64_t listing_ = 0;
  std::function<std::uint32_t(xcb_window_t)> others_;
};
