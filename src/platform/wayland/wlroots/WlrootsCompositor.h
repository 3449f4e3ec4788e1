#pragma once
// The wlroots backend for the compositor that serves the list: sway's IPC gives owners, frames,
// moves and its scratchpad; labwc has no channel of its own, and its XWayland windows' owners
// come from XWayland itself; any other compositor gets the protocol alone.

#include <memory>

#include "platform/wayland/wlroots/WaylandBackend.h"
#include "platform/wayland/wlroots/WlToplevels.h"

class WlrootsCompositor {
 public:
  static std::unique_ptr<WaylandBackend> Backend(std::unique_ptr<WlToplevels> toplevels);
};
