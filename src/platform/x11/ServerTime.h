#pragma once
// The X server's own clock, the one its timestamps count in, read from the Sync extension's
// SERVERTIME counter. Window managers weigh requests by their timestamps (an activation stamped
// 0, "now", is suspect to some and refused by others); reading the clock rides along with a
// command's own requests, so a real timestamp costs no round trip of its own. The counter is the
// connection's (XConnection::ServerClock).

#include <xcb/sync.h>
#include <xcb/xcb.h>

class XConnection;

class ServerTime {
 public:
  struct Cookie {
    bool sent = false;
    xcb_sync_query_counter_cookie_t query{};
  };
  static Cookie Send(const XConnection& x);
  // The server's time when the request was handled; XCB_CURRENT_TIME when it cannot be read.
  static xcb_timestamp_t Receive(const XConnection& x, Cookie cookie);
};
