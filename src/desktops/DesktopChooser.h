#pragma once
// The one place that knows every desktop the program runs on: an ordered table of them, each
// with the toolkit platform its own window needs and how it opens. The first that opens
// becomes the window services of the run; where none does, the choice says why.

#include <string>

struct DesktopChoice {
  // The desktop chosen ("KWin", "wlroots", "GNOME Shell", "X11", "Windows"); empty when none of
  // the program's desktops could be reached.
  std::string desktop;
  // What the user must be told once the window is up: a desktop that shows the program only
  // part of its windows. Empty when there is nothing.
  std::string notice;
  // Why no desktop was chosen, in one line; empty when one was.
  std::string refusal;
};

class DesktopChooser {
 public:
  // Asks each desktop in turn and selects the first that opens; sets the toolkit's platform to
  // match unless the user asked for one. display, where not empty, is the X display the user
  // named. Call before the application object exists.
  static DesktopChoice Choose(const std::string& display = std::string());
};
