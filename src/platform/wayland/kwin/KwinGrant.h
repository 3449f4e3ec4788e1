#pragma once
// What KWin asks of a program before it lists its windows to it, told to a user whose KWin
// refused: where the desktop file goes and the line that names this program.

#include <string>

class KwinGrant {
 public:
  static std::string Refusal();
};
