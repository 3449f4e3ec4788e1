#pragma once
// Where the font the system gives for a family lives, as fontconfig matches it.

#include <string>

class FontFile {
 public:
  // The file's path; empty when fontconfig cannot be asked or matches no file.
  static std::string ForFamily(const std::string& family);
};
