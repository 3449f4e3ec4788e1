#pragma once
// The toplevels as the compositor's own channel lists them, for the time the protocol's list
// cannot be had (sway drops the list's connection while a title is longer than a Wayland message
// carries). Each gets a handle of its own the first time it is seen, after every handle the
// protocol's lists gave, kept while the channel lists it.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/WinApi.h"
#include "platform/wayland/wlroots/CompositorCommands.h"
#include "platform/wayland/wlroots/WlToplevels.h"

class ChannelToplevels {
 public:
  // Takes the channel's listing now, handles given from after `after` for new ones; false (and
  // none kept) when the channel lists nothing.
  bool Update(CompositorCommands& channel, HWND after);
  // Forgets them all: the protocol's list works again.
  void Clear();
  // Activated ones first, then the newest, as the protocol's list.
  std::vector<HWND> Handles() const;
  // nullptr when the handle names none of them.
  const WlToplevels::Toplevel* Find(HWND window) const;
  HWND LastHandle() const { return last_; }

 private:
  std::map<std::int64_t, HWND> handles_;
  std::map<HWND, WlToplevels::Toplevel> toplevels_;
  HWND last_ = 0;
};
