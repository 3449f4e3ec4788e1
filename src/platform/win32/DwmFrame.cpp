// DWM's header needs the drawing interface's types, which WinApi.h leaves out of windows.h: the
// system's headers come first, whole.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: DWM's header needs its types.
#include <dwmapi.h>

#include "platform/DwmFrame.h"

std::optional<RECT> DwmFrame::ExtendedBounds(HWND window) {
  RECT bounds{};
  // Fails where composition is off or DWM is not there (Wine, Windows 7's basic theme).
  if (FAILED(DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds))) {
    return std::nullopt;
  }
  return bounds;
}
