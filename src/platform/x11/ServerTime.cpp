#include "platform/x11/ServerTime.h"

#include "platform/x11/XConnection.h"
#include "platform/x11/XReply.h"

ServerTime::Cookie ServerTime::Send(const XConnection& x) {
  Cookie cookie;
  if (x.ServerClock() != 0) {
    cookie.sent = true;
    cookie.query = xcb_sync_query_counter(x.Get(), x.ServerClock());
  }
  return cookie;
}

xcb_timestamp_t ServerTime::Receive(const XConnection& x, Cookie cookie) {
  if (!cookie.sent) return XCB_CURRENT_TIME;
  const XReply value(xcb_sync_query_counter_reply, x.Get(), cookie.query);
  // X timestamps are the clock's milliseconds modulo 2^32.
  return value ? value->counter_value.lo : xcb_timestamp_t{XCB_CURRENT_TIME};
}
