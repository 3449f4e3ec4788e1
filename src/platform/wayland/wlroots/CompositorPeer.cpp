#include "platform/wayland/wlroots/CompositorPeer.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <system_error>

std::string CompositorPeer::Name(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) {
    return {};
  }
  const std::string process = "/proc/" + std::to_string(peer.pid);
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink(process + "/exe", error);
  if (!error && !exe.empty()) return exe.filename().string();
  // A compositor of another user's (or one that hides its executable) still tells the name it
  // was started with; only the choice of its channel rests on it, which then has to answer.
  std::ifstream comm(process + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}
