#include "platform/RootMessage.h"

#include "platform/XConnection.h"

void RootMessage::Send(const XConnection& x, xcb_window_t window, xcb_atom_t type,
                       const std::array<std::uint32_t, 5>& data) {
  // xcb_send_event copies exactly 32 bytes, the size of every X event.
  xcb_client_message_event_t event{};
  static_assert(sizeof event == 32);
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  for (std::size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
  xcb_send_event(x.Get(), 0, x.Root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
}
