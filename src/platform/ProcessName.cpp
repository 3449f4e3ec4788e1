/*
 * Finds a printable name for a process by trying sources under /proc in order and stopping at the
 * first that gives text. Read does the file access, and each source has its own small trimming
 * helper, which works on a string_view and allocates nothing. Those views point into the caller's
 * buffer, so Read copies them into a string before the buffer goes. FitLength serves callers that
 * later copy the name into a fixed array.
 */
#include "platform/ProcessName.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "platform/Utf8.h"

namespace {

std::string ReadSmallFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::array<char, 4096> buffer{};
  // One read is enough here: content past 4096 bytes is dropped, and an error (-1) ends up as an
  // empty string like an empty file does.
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

std::string ProcessName::Read(std::uint32_t pid) {
  std::array<char, 64> path{};
  std::snprintf(path.data(), path.size(), "/proc/%u/exe", pid);
  std::array<char, 4096> target{};
  // readlink writes no terminating NUL, so the returned length alone says where the target ends.
  const ssize_t length = ::readlink(path.data(), target.data(), target.size());
  if (length > 0) {
    return std::string(
        StripDeletedSuffix(std::string_view(target.data(), static_cast<std::size_t>(length))));
  }

  std::snprintf(path.data(), path.size(), "/proc/%u/cmdline", pid);
  // Kept in a named local because FirstArgument returns a view into it.
  const std::string cmdline = ReadSmallFile(path.data());
  const std::string_view first = FirstArgument(cmdline);
  if (!first.empty()) return std::string(first);

  std::snprintf(path.data(), path.size(), "/proc/%u/comm", pid);
  return std::string(TrimComm(ReadSmallFile(path.data())));
}

std::string_view ProcessName::StripDeletedSuffix(std::string_view linkTarget) {
  constexpr std::string_view kDeleted = " (deleted)";
  // For "/usr/bin/app (deleted)", 22 bytes, the 10-byte suffix goes and 12 remain. The strict
  // comparison keeps the result from becoming empty.
  if (linkTarget.size() > kDeleted.size() && linkTarget.ends_with(kDeleted)) {
    linkTarget.remove_suffix(kDeleted.size());
  }
  return linkTarget;
}

std::string_view ProcessName::FirstArgument(std::string_view cmdline) {
  // Without a NUL, find gives npos and substr keeps the whole text.
  return cmdline.substr(0, cmdline.find('\0'));
}

std::string_view ProcessName::TrimComm(std::string_view comm) {
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.remove_suffix(1);
  return comm;
}

std::size_t ProcessName::FitLength(std::string_view name, std::size_t size) {
  // Without this check size - 1 would wrap to the largest size_t.
  if (size == 0) return 0;
  return Utf8::CutLength(name, size - 1);
}
