#pragma once
// The calling thread's last error code, as the window and process services report it.

#include "platform/WinApi.h"

class LastError {
 public:
  static DWORD Get();
  static void Set(DWORD code);
};
