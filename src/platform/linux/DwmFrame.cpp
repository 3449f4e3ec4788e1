#include "platform/DwmFrame.h"

// On X11 and Wayland the rectangle of a window is the frame the window manager draws around it,
// all of it visible.
std::optional<RECT> DwmFrame::ExtendedBounds(HWND /*window*/) {
  return std::nullopt;
}
