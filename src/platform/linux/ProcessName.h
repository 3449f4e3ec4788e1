#pragma once
// The executable name of a process as the snapshot reports it: the target of /proc/PID/exe (a
// full path), what the kernel says the process runs. Where that link cannot be read (a process
// of another user, one that has ended) there is no name: the command line and comm are the
// process's own to write (exec -a, prctl), so a name taken from them would be only its claim.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ProcessName {
 public:
  // Empty when the link cannot be read.
  static std::string Read(std::uint32_t pid);

  // The kernel marks the link of an executable replaced or removed since it started.
  static std::string_view StripDeletedSuffix(std::string_view linkTarget);
  // Cut to fit a buffer of `size` bytes with its terminating zero, on a UTF-8 boundary.
  static std::size_t FitLength(std::string_view name, std::size_t size);
};
