#pragma once
// The exit statuses of a run that answers a request for the desktop from the command line, for a
// script to tell apart.

struct ExitStatus {
  static constexpr int kDone = 0;
  // The arguments were wrong (as for any other option of the program).
  static constexpr int kUsage = 2;
  // The window named does not exist (or no longer).
  static constexpr int kGone = 3;
  // The desktop does not offer the request, or would not carry it out; the reason is on stderr.
  static constexpr int kNotOffered = 4;
  // There is no desktop to talk to.
  static constexpr int kNoDesktop = 5;
};
