#pragma once
// The two UTF-8 chores of the services: cutting text to a byte budget without splitting a
// character, and widening Latin-1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Utf8 {
 public:
  // The longest prefix of at most maxBytes bytes that ends on a character boundary and before any
  // NUL.
  static std::size_t CutLength(std::string_view text, std::size_t maxBytes);
  static std::string FromLatin1(std::string_view latin1);
  // Appends one character below U+10000.
  static void Append(std::string& out, std::uint32_t codePoint);
};
