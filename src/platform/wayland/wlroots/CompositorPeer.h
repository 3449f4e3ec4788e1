#pragma once
// Which program serves a Wayland connection: the protocol does not say, and each wlroots
// compositor has a channel of its own (or none) for what the protocol lacks, so the program at
// the socket's other end is asked of the system.

#include <string>

class CompositorPeer {
 public:
  // The file name of the program at the other end of the connection on fd ("sway", "labwc",
  // "wayfire"...); empty when the system does not tell.
  static std::string Name(int fd);
};
