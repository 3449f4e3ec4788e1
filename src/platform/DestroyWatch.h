#pragma once
// Tells, without a round trip, whether a window listed by an EnumWindows call has been destroyed
// since. It selects StructureNotify on each window (our connection's own selection, invisible to
// other clients), so the server sends a DestroyNotify when the window goes; a window destroyed
// before the selection arrived shows up as a BadWindow error of that selection.
//
// Why no round trip is needed: the server writes the DestroyNotify to our connection while it
// processes the destroying request, and flushes it no later than the destroying client's own
// reply, so once that client knows its window is gone the event is already readable here.
// Reading what is readable costs a non-blocking read instead of the ~40 microseconds a round trip
// costs, which matters at one IsWindow per listed window.

#include <xcb/xcb.h>

#include <unordered_set>
#include <vector>

#include "platform/XEventObserver.h"

class XConnection;

class DestroyWatch final : public XEventObserver {
 public:
  // Sends the selections; reads nothing.
  DestroyWatch(const XConnection& x, const std::vector<xcb_window_t>& windows);
  // Drops the selections again so that no event about these windows keeps coming.
  ~DestroyWatch();
  DestroyWatch(const DestroyWatch&) = delete;
  DestroyWatch& operator=(const DestroyWatch&) = delete;

  bool Watches(xcb_window_t window) const { return watched_.contains(window); }
  // Reads what the server has sent so far, then answers. readSocket false settles for what has
  // already been read, for questions that the enumeration's prefetch answers anyway.
  bool Destroyed(xcb_window_t window, bool readSocket = true);
  // Called for each event read from the connection while the watch is active.
  void Note(const xcb_generic_event_t& event) override;

 private:
  const XConnection& x_;
  XEventObserver* outer_ = nullptr;  // the watch of an enclosing enumeration, if any
  std::unordered_set<xcb_window_t> watched_;
  std::unordered_set<xcb_window_t> destroyed_;
};
