#pragma once

#include <cstdint>
#include <string>

// How a settings file's text is stored. The profile rules work on 8-bit text (UTF-8 for the
// program's own), and a file saved as UTF-16 with its byte-order mark (what a Windows editor
// writes for "Unicode", and what Windows' own profile functions then read and write) is read as
// that text and written back as UTF-16 in the same byte order, mark first. A UTF-8 file that opens
// with the mark (what Notepad wrote for "UTF-8" until 2019) keeps it, and its first section is
// found behind it.
class ProfileEncoding {
 public:
  enum class Kind : std::uint8_t { Bytes, Utf8Marked, Utf16LittleEndian, Utf16BigEndian };

  // By the file's first bytes: a UTF-16 or UTF-8 byte-order mark, else the bytes as they are.
  static Kind Detect(const std::string& bytes);
  // The file's text for the profile rules: UTF-8 for UTF-16, the mark left out (a marked UTF-8
  // file's bytes are kept as they are). A unit that is
  // no character (half a surrogate pair, an odd last byte) becomes U+FFFD.
  static std::string Decode(const std::string& bytes, Kind kind);
  // The text as the file stores it: for UTF-16 the mark and then the text's characters, a byte
  // that is no UTF-8 becoming U+FFFD; for marked UTF-8 the mark and the text as it is.
  static std::string Encode(const std::string& text, Kind kind);
};
