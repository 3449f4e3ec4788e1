#pragma once
// What a wlroots compositor's own channel does for another program's toplevel beyond the
// foreign toplevel protocol, which tells no place and has no move. This base, the default, does
// nothing more: the protocol's requests are all there is.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowBackend.h"
#include "platform/wayland/wlroots/WlToplevels.h"

class CompositorCommands {
 public:
  CompositorCommands() = default;
  virtual ~CompositorCommands() = default;
  CompositorCommands(const CompositorCommands&) = delete;
  CompositorCommands& operator=(const CompositorCommands&) = delete;

  using Outcome = WindowBackend::Outcome;

  // Whether the channel tells a toplevel's frame and moves it.
  virtual bool Places() const { return false; }
  // The frame, title bar and borders included, in screen coordinates.
  virtual Outcome OuterRect(const WlToplevels::Toplevel& /*toplevel*/, RECT& /*outer*/) {
    return Outcome::kNotOffered;
  }
  // Puts the frame's top-left at (left, top), that size.
  virtual Outcome Move(const WlToplevels::Toplevel& /*toplevel*/, int /*left*/, int /*top*/,
                       int /*width*/, int /*height*/) {
    return Outcome::kNotOffered;
  }
  // Minimizes the toplevel the compositor's own way; none where the protocol's request is the
  // way.
  virtual std::optional<Outcome> Minimize(const WlToplevels::Toplevel& /*toplevel*/) {
    return std::nullopt;
  }
  // Whether the toplevel is minimized the compositor's own way, which the protocol does not tell.
  virtual bool Minimized(const WlToplevels::Toplevel& /*toplevel*/) { return false; }
  // The toplevels as the channel lists them, each with its channelId, for the time the protocol's
  // list cannot be had; none where the channel lists nothing.
  virtual std::optional<std::vector<WlToplevels::Toplevel>> Toplevels() { return std::nullopt; }
  // Activates a toplevel the channel listed.
  virtual Outcome Activate(const WlToplevels::Toplevel& /*toplevel*/) {
    return Outcome::kNotOffered;
  }
  // Why the compositor dropped the window list's connection, where its channel can tell that a
  // window's name was longer than the longest string a Wayland message carries; empty where it
  // cannot.
  virtual std::string OverlongName(std::size_t /*longest*/) { return {}; }
};
