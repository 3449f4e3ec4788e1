#include "platform/wayland/wlroots/WlrootsCompositor.h"

#include <string>

#include "platform/wayland/wlroots/CompositorPeer.h"
#include "platform/wayland/wlroots/SwayCommands.h"
#include "platform/wayland/wlroots/SwayOwners.h"
#include "platform/wayland/wlroots/XwaylandOwners.h"

// The compositor is the program at the list's socket, not what the environment names: a
// SWAYSOCK inherited from a sway session must not be taken for the compositor's.
std::unique_ptr<WaylandBackend> WlrootsCompositor::Backend(std::unique_ptr<WlToplevels> toplevels) {
  const std::string compositor = CompositorPeer::Name(toplevels->FileDescriptor());
  if (compositor == "sway") {
    return std::make_unique<WaylandBackend>(std::move(toplevels), std::make_unique<SwayOwners>(),
                                            std::make_unique<SwayCommands>());
  }
  if (compositor == "labwc") {
    return std::make_unique<WaylandBackend>(std::move(toplevels),
                                            std::make_unique<XwaylandOwners>());
  }
  return std::make_unique<WaylandBackend>(std::move(toplevels));
}
