#pragma once
// The executable name of a process as the snapshot reports it: the target of /proc/PID/exe (a
// full path), else the first word of /proc/PID/cmdline, else /proc/PID/comm.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ProcessName {
 public:
  // Empty when none of the three can be read (a process of another user, one that has ended).
  static std::string Read(std::uint32_t pid);

  // The kernel marks the link of an executable replaced or removed since it started.
  static std::string_view StripDeletedSuffix(std::string_view linkTarget);
  // The first argument: the text up to the first NUL.
  static std::string_view FirstArgument(std::string_view cmdline);
  // comm as read, without its line end.
  static std::string_view TrimComm(std::string_view comm);
  // Cut to fit a buffer of `size` bytes with its terminating zero, on a UTF-8 boundary.
  static std::size_t FitLength(std::string_view name, std::size_t size);
};
