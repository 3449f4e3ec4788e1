#include "platform/x11/SyncCounters.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/x11/XReply.h"

namespace {

constexpr std::size_t kEntryHead = 14;

}  // namespace

xcb_sync_counter_t SyncCounters::ServerClock(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
  if (sync == nullptr || sync->present == 0) return 0;
  // The protocol asks for the version handshake before the extension's other requests.
  const auto initialize =
      xcb_sync_initialize(connection, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION);
  const auto list = xcb_sync_list_system_counters(connection);
  const XReply version(xcb_sync_initialize_reply, connection, initialize);
  const XReply counters(xcb_sync_list_system_counters_reply, connection, list);
  if (!version || !counters) return 0;
  // Each entry: counter (4 bytes), resolution (8), name length (2), the name, padding to 4. The
  // entries are walked here with the reply's length as the bound: xcb's own iterator over them
  // was seen to read past the end of the reply.
  const auto* data = reinterpret_cast<const std::uint8_t*>(counters.get() + 1);
  const std::size_t size = std::size_t{counters->length} * 4;
  std::size_t offset = 0;
  for (std::uint32_t i = 0; i < counters->counters_len && offset + kEntryHead <= size; ++i) {
    xcb_sync_counter_t counter = 0;
    std::uint16_t nameLength = 0;
    std::memcpy(&counter, data + offset, sizeof counter);
    std::memcpy(&nameLength, data + offset + kEntryHead - sizeof nameLength, sizeof nameLength);
    if (offset + kEntryHead + nameLength > size) break;
    const std::string_view name(reinterpret_cast<const char*>(data + offset + kEntryHead),
                                nameLength);
    if (name == "SERVERTIME") return counter;
    offset += (kEntryHead + nameLength + 3) & ~std::size_t{3};
  }
  return 0;
}
