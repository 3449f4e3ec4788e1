#include "platform/SystemRules.h"

bool SystemRules::ProcessesPerRebuild() {
  return false;
}

// The backends' SW_SHOW raises and activates a shown window itself.
void SystemRules::BringShownWindowForward(HWND /*window*/) {}
