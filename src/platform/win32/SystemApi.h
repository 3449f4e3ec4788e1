#pragma once
// The classic services on Windows: the system's own, from its headers (platform/WinApi.h is
// the name the program includes).

#include <cstdint>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// Without the drawing interface, whose macros (TextOut, for one) would rename the program's own
// members.
#ifndef NOGDI
#define NOGDI
#endif
#include <windows.h>
// windows.h first: the snapshot header needs its types.
#include <tlhelp32.h>

// A window handle as a number, as the program shows it: the system's handles are 32-bit values
// even in a 64-bit process.
inline std::uint32_t HandleNumber(HWND window) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}
// The handle of a toolkit's native window id.
inline HWND HandleOf(std::uintptr_t id) {
  return reinterpret_cast<HWND>(id);
}
