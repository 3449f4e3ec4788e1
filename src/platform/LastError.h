#pragma once
// The calling thread's last error code, as the window and process services report it.

#include "platform/WinApi.h"

#include <xcb/xcb.h>

class LastError {
 public:
  static DWORD Get();
  static void Set(DWORD code);
  // Records why a request about a window failed: a vanished window (BadWindow, BadDrawable) is
  // an invalid handle, any other error an invalid parameter. No error at all means the
  // connection has failed, which leaves no window to speak of either.
  static void RecordFailure(const xcb_generic_error_t* error);
};
