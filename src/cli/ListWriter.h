#pragma once
// The window list as the command line prints it: tab-separated with a header line, or one JSON
// array.

#include <string>
#include <vector>

#include "cli/WindowRecord.h"

class ListWriter {
 public:
  // HANDLE OWNER PID X Y WIDTH HEIGHT STATE TITLE, one line a window after the header. A field
  // the desktop does not tell is "-"; the state is a comma-separated list of hidden, minimized,
  // maximized and off-screen, or "normal". Backslashes, tabs and line ends in the texts are
  // written \\, \t, \n and \r, so that a line is always a window, and the other control
  // characters \xHH; other bytes go out as the desktop gave them.
  static std::string Tsv(const std::vector<WindowRecord>& records);
  // [{"handle":N,"owner":"...","pid":N,"rect":{"x":..,"y":..,"width":..,"height":..},
  //   "hidden":b,"minimized":b,"maximized":b,"offScreen":b,"title":"..."}, ...]: a value the
  // desktop does not tell is null (the pid 0 included).
  static std::string Json(const std::vector<WindowRecord>& records);
};
