#pragma once
// The UTF-8 chores of the services: cutting text to a byte budget without splitting a character,
// widening Latin-1, and mending text that claims to be UTF-8 but is not.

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
  // The text with every byte that begins no valid sequence (a stray continuation byte, a
  // sequence cut short, an overlong form, a surrogate, a code point above U+10FFFF) replaced by
  // U+FFFD; valid text comes back unchanged. The same bytes always mend alike.
  static std::string Repaired(std::string_view text);
  // Appends one character below U+10000.
  static void Append(std::string& out, std::uint32_t codePoint);
};
