#include "platform/ServerTime.h"

#include <string_view>

#include "platform/XConnection.h"
#include "platform/XReply.h"

xcb_sync_counter_t ServerTime::FindClock(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
  if (sync == nullptr || sync->present == 0) return 0;
  // The protocol asks for the version handshake before the extension's other requests.
  const auto initialize =
      xcb_sync_initialize(connection, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION);
  const auto list = xcb_sync_list_system_counters(connection);
  const XReply version(xcb_sync_initialize_reply, connection, initialize);
  const XReply counters(xcb_sync_list_system_counters_reply, connection, list);
  if (!version || !counters) return 0;
  for (auto it = xcb_sync_list_system_counters_counters_iterator(counters.get()); it.rem > 0;
       xcb_sync_systemcounter_next(&it)) {
    const std::string_view name(xcb_sync_systemcounter_name(it.data),
                                xcb_sync_systemcounter_name_length(it.data));
    if (name == "SERVERTIME") return it.data->counter;
  }
  return 0;
}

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
