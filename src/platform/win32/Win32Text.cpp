/*
 * Converts with explicit lengths, so embedded nulls survive and no terminator is counted. Each
 * direction calls the system twice, first to measure and then to fill a string of exactly that
 * size.
 */
#include "platform/win32/Win32Text.h"

#include <windows.h>

std::wstring Win32Text::Wide(const std::string& text) {
  // The system call treats a zero length as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Win32Text::Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}
