#pragma once
// The calling thread's last error code, as the window and process services report it.

#include "platform/WinApi.h"

#include <xcb/xcb.h>

class LastError {
 public:
  static DWORD Get();
  static void Set(DWORD code);
  // Records the code that an X error stands for: a vanished window (BadWindow, BadDrawable)
  // is an invalid handle, anything else an invalid parameter.
  static void SetFromX(const xcb_generic_error_t& error);
  static DWORD FromXErrorCode(int errorCode);
};
