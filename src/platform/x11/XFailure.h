#pragma once
// What an X error says of a request about a window.

#include <xcb/xcb.h>

#include "platform/WindowBackend.h"

class XFailure {
 public:
  // A vanished window (BadWindow, BadDrawable) is gone, any other error an invalid request. No
  // error at all means the connection has failed, which leaves no window to speak of either.
  static WindowBackend::Outcome Of(const xcb_generic_error_t* error);
};
