#pragma once
// Where the program's form does a thing differently on each system, said by the system's wing
// rather than by the form.

#include "platform/WinApi.h"

class SystemRules {
 public:
  // Whether one snapshot of every process serves a whole rebuild, each row asking the window's
  // process id first (which also tells that the window exists): so on Windows, where every
  // snapshot and every question about another program's window is a round trip to the system.
  // Elsewhere a snapshot taken for one process reads that process alone, and each lookup walks
  // its own.
  static bool ProcessesPerRebuild();
  // Called after SW_SHOW: brings a window that was already shown to the front where the system's
  // SW_SHOW leaves it where it is, however covered.
  static void BringShownWindowForward(HWND window);
};
