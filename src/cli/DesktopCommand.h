#pragma once
// Answers a request for the desktop from the command line (DesktopRequest) on the window
// services the start-up chose, without any window of the program's own and without its
// settings file: prints the list, or acts on a window and tells how it ended in the exit status
// (ExitStatus), the reason of a refusal on standard error.

#include <optional>
#include <string>

#include "cli/DesktopRequest.h"
#include "platform/WinApi.h"

class WindowBackend;

class DesktopCommand {
 public:
  // nullopt when the request asks nothing of the desktop (the window is to open); else the exit
  // status, the answer written. noDesktop, when not empty, says why there is no desktop to talk
  // to.
  static std::optional<int> Run(const DesktopRequest& request, const std::string& noDesktop);

 private:
  // Carries out a request on one window or on the desktop's windows; its exit status.
  static int Act(WindowBackend& backend, const DesktopRequest& request, HWND window);
};
