#pragma once

#include <string>

// Whether the X server the program works with can be reached at all, asked before anything
// else: without one the toolkit would abort with a core dump and the window services would have
// nothing to list.
class DisplayProbe {
 public:
  // Empty when the display that DISPLAY names accepts a connection; else one line that names the
  // display tried and says what went wrong.
  static std::string Problem();
};
