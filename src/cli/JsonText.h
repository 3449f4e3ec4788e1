#pragma once
// A text as a JSON string, valid whatever bytes it holds: titles are whatever a window's program
// set, and owners' paths whatever the file system holds.

#include <string>
#include <string_view>

class JsonText {
 public:
  // The text in double quotes: quotation marks, backslashes and every control character
  // escaped, every byte that begins no valid UTF-8 sequence replaced by U+FFFD.
  static std::string Quoted(std::string_view text);
};
