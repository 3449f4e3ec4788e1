#include "platform/x11/DisplayProbe.h"

#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/x11/XConnection.h"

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
  if (display == nullptr || display[0] == '\0') {
    return "no X display: DISPLAY is not set";
  }
  // The window services' own connection, opened now rather than a probe's of its own: a
  // connection costs the server a setup exchange, at the start, when it is busiest.
  if (XConnection::Instance() != nullptr) {
    return std::string();
  }
  return std::string("cannot open the X display \"") + display +
         "\": " + Reason(XConnection::InstanceError());
}
