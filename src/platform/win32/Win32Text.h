#pragma once
// The program's text (UTF-8) and the system's wide strings (UTF-16).

#include <string>

class Win32Text {
 public:
  static std::wstring Wide(const std::string& text);
  static std::string Utf8(const std::wstring& wide);
};
