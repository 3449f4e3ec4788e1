#pragma once
// The Sync extension's system counters of a connection's server.

#include <xcb/sync.h>
#include <xcb/xcb.h>

class SyncCounters {
 public:
  // Once per connection, after the extension's data was prefetched: the SERVERTIME counter,
  // which counts in the server's timestamps; 0 when the server has none.
  static xcb_sync_counter_t ServerClock(xcb_connection_t* connection);
};
