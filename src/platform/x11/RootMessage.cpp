#include "platform/x11/RootMessage.h"

#include "platform/x11/XConnection.h"

namespace {

constexpr std::uint32_t kToWindowManager =
    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

xcb_client_message_event_t Message(xcb_window_t window, xcb_atom_t type,
                                   const std::array<std::uint32_t, 5>& data) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  for (std::size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
  return event;
}

}  // namespace

// xcb_send_event copies exactly 32 bytes, the size of every X event.
static_assert(sizeof(xcb_client_message_event_t) == 32);

void RootMessage::Send(const XConnection& x, xcb_window_t window, xcb_atom_t type,
                       const std::array<std::uint32_t, 5>& data) {
  const xcb_client_message_event_t event = Message(window, type, data);
  xcb_send_event(x.Get(), 0, x.Root(), kToWindowManager, reinterpret_cast<const char*>(&event));
}

xcb_void_cookie_t RootMessage::SendChecked(const XConnection& x, xcb_window_t window,
                                           xcb_atom_t type,
                                           const std::array<std::uint32_t, 5>& data) {
  const xcb_client_message_event_t event = Message(window, type, data);
  return xcb_send_event_checked(x.Get(), 0, x.Root(), kToWindowManager,
                                reinterpret_cast<const char*>(&event));
}
