#pragma once
// The window-placement services the form storage relies on, under the original names, for the
// program's own top-level window; on Windows the system's own. On X11 the placement's normal
// rectangle is the outer window (frame included, from _NET_FRAME_EXTENTS) in workspace coordinates
// (screen coordinates less the work area's origin); the minimized and maximized positions have no
// meaning and are -1.

#include <cstdint>

#include "platform/WinApi.h"

// The system wing's own header, as for WinApi.h.
#include "SystemPlacement.h"
