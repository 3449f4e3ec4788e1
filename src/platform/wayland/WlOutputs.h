#pragma once
// The compositor's outputs (its monitors) in its global space, as wl_output tells every client:
// the position, and the current mode's size divided by the output's whole scale. No Wayland
// protocol for every client tells panels or docks, so an output's work area is the whole of it.

#include <optional>
#include <vector>

#include "platform/WinApi.h"

class WlOutputs {
 public:
  // Over a connection of its own to the compositor WAYLAND_DISPLAY names, in the order the
  // compositor announces them; nullopt when it cannot be reached or tells none.
  static std::optional<std::vector<RECT>> Read();
  // The outputs as the monitors, and as the work area the rectangle that spans them all (each
  // monitor's share of it is that monitor whole); false when Read tells none.
  static bool Screens(RECT& workArea, std::vector<RECT>& monitors);
};
