#pragma once
// Every top-level window the form would list, in its order, with what the desktop tells of each
// window's place and states, and whether it is lost off the screen.

#include <optional>
#include <vector>

#include "cli/WindowRecord.h"

class WindowInventory {
 public:
  // nullopt when the desktop cannot be asked.
  static std::optional<std::vector<WindowRecord>> Take();
  // The same facts for windows named (a gone one is marked so).
  static std::vector<WindowRecord> Describe(const std::vector<HWND>& windows);
};
