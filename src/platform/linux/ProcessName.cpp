/*
 * Reads a process's executable path from /proc and prepares it for a fixed-size buffer.
 */
#include "platform/linux/ProcessName.h"

#include <unistd.h>

#include <array>
#include <cstdio>

#include "platform/Utf8.h"

std::string ProcessName::Read(std::uint32_t pid) {
  std::array<char, 64> path{};
  std::snprintf(path.data(), path.size(), "/proc/%u/exe", pid);
  std::array<char, 4096> target{};
  const ssize_t length = ::readlink(path.data(), target.data(), target.size());
  // readlink writes no terminating zero, so the length alone bounds the text.
  if (length <= 0) return {};
  return std::string(
      StripDeletedSuffix(std::string_view(target.data(), static_cast<std::size_t>(length))));
}

std::string_view ProcessName::StripDeletedSuffix(std::string_view linkTarget) {
  constexpr std::string_view kDeleted = " (deleted)";
  // A target that is nothing but the suffix stays whole, since an empty name means unreadable.
  if (linkTarget.size() > kDeleted.size() && linkTarget.ends_with(kDeleted)) {
    linkTarget.remove_suffix(kDeleted.size());
  }
  return linkTarget;
}

std::size_t ProcessName::FitLength(std::string_view name, std::size_t size) {
  if (size == 0) return 0;
  // One byte is kept for the zero: size 8 leaves 7.
  return Utf8::CutLength(name, size - 1);
}
