/*
 * Opens a trial connection to the display and turns the outcome into one line of text, or an empty
 * string on success.
 */
#include "platform/DisplayProbe.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const char* Reason(int error) {
  switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "the display name is malformed";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the display has no such screen";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
      return "the connection could not be set up";
    default:
      return "no X server answers there, or it refused the connection";
  }
}

}  // namespace

std::string DisplayProbe::Problem() {
  const char* display = std::getenv("DISPLAY");
  // Ruling out null here also lets the message below append display.
  if (display == nullptr || display[0] == '\0') {
    return "no X display: DISPLAY is not set";
  }
  // xcb_connect never returns null; failure shows only in the error code, which must be read
  // before the disconnect frees the object.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const int error = xcb_connection_has_error(connection);
  // A failed connection is an object of its own that must be released too.
  xcb_disconnect(connection);
  if (error == 0) {
    return std::string();
  }
  return std::string("cannot open the X display \"") + display + "\": " + Reason(error);
}
