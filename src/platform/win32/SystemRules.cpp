#include "platform/SystemRules.h"

bool SystemRules::ProcessesPerRebuild() {
  return true;
}

void SystemRules::BringShownWindowForward(HWND window) {
  // It goes to the foreground and to the top of the order (which Wine's X11 driver passes on to
  // the window manager); a minimized one stays minimized.
  if (IsIconic(window) == FALSE) {
    SetForegroundWindow(window);
    BringWindowToTop(window);
  }
}
