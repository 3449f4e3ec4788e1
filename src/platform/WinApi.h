#pragma once
// The desktop's window and process services under the names and types the program was written
// against. On Windows they are the system's own, from its headers. Elsewhere they are this
// directory's: on X11 a handle is the 32-bit X window id; processes come from /proc. Callers
// above this directory never see xcb.

#include <cstdint>

// The system wing's own header (src/platform/win32 or src/platform/linux), found through the
// include path the build gives that wing.
#include "SystemApi.h"
