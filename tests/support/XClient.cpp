/*
 * Holds one xcb connection and turns property reads and window manager requests into blocking
 * calls. Names go through Atom(), which caches them; reads wait for their replies, and messages go
 * out as checked requests whose verdict is awaited. RequestActive() ties these together: it looks
 * at the window, reads the active one, gets a time from ServerTime() and sends the message. Within
 * the class only ServerTime() takes events off the queue, so errors of earlier unchecked requests
 * surface there and wait in error_ for TakeError().
 */
#include "XClient.h"

#include <cstring>
#include <span>
#include <utility>

#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

XClient::XClient(const char* display) {
  int screenNumber = 0;
  connection_ = xcb_connect(display, &screenNumber);
  // xcb_connect returns an object even on failure, so its error state is what tells. screen_ then
  // stays null, which keeps Root() at XCB_WINDOW_NONE, and the destructor still has to release the
  // object.
  if (xcb_connection_has_error(connection_) != 0) {
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
    if (i == screenNumber) {
      screen_ = screens.data;
    }
  }
}

XClient::~XClient() {
  xcb_disconnect(connection_);
}

bool XClient::Connected() const {
  return xcb_connection_has_error(connection_) == 0 && screen_ != nullptr;
}

xcb_atom_t XClient::Atom(const char* name) {
  const auto known = atoms_.constFind(name);
  if (known != atoms_.constEnd()) {
    return *known;
  }
  const XReply reply(
      xcb_intern_atom_reply, connection_,
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
  // The request creates a missing atom, so no reply means a failed request, not an unknown name.
  // The failure is not cached; the next call asks again.
  if (!reply) {
    return XCB_ATOM_NONE;
  }
  atoms_.insert(name, reply->atom);
  return reply->atom;
}

std::vector<std::uint32_t> XClient::Values32(xcb_window_t window, const char* property,
                                             xcb_atom_t type, std::uint32_t longs) {
  const XProperty read(connection_,
                       XProperty::Send(connection_, window, Atom(property), type, longs));
  const std::span<const std::uint32_t> values = read.Values32();
  return {values.begin(), values.end()};
}

QByteArray XClient::Bytes(xcb_window_t window, const char* property, xcb_atom_t type,
                          std::uint32_t longs) {
  const XProperty read(connection_,
                       XProperty::Send(connection_, window, Atom(property), type, longs));
  const std::optional<std::string_view> bytes = read.Bytes8();
  return bytes ? QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())) : QByteArray();
}

std::optional<IcccmState> XClient::WmState(xcb_window_t window) {
  const std::vector<std::uint32_t> state = Values32(window, "WM_STATE", Atom("WM_STATE"), 2);
  if (state.empty()) {
    return std::nullopt;
  }
  return static_cast<IcccmState>(state.front());
}

std::optional<FrameExtents> XClient::Extents(xcb_window_t window) {
  const std::vector<std::uint32_t> e = Values32(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
  if (e.size() < 4) {
    return std::nullopt;
  }
  return FrameExtents{static_cast<std::int32_t>(e[0]), static_cast<std::int32_t>(e[1]),
                      static_cast<std::int32_t>(e[2]), static_cast<std::int32_t>(e[3])};
}

std::optional<QRect> XClient::RootGeometry(xcb_window_t window) {
  // Both requests go out before either reply is awaited, which costs one round trip instead of
  // two. The position is translated because xcb_get_geometry gives it relative to the parent,
  // which is the frame once a manager has reparented the window.
  const auto positionCookie = xcb_translate_coordinates(connection_, window, Root(), 0, 0);
  const auto geometryCookie = xcb_get_geometry(connection_, window);
  const XReply position(xcb_translate_coordinates_reply, connection_, positionCookie);
  const XReply geometry(xcb_get_geometry_reply, connection_, geometryCookie);
  if (!position || !geometry) {
    return std::nullopt;
  }
  return QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
}

bool XClient::SendToRoot(xcb_window_t window, const char* type,
                         const std::array<std::uint32_t, 5>& data) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom(type);
  for (std::size_t i = 0; i < data.size(); ++i) {
    message.data.data32[i] = data[i];
  }
  // The masks address the event to clients that watch or redirect the root's children, as the
  // window manager does. No error means that the server accepted the event, not that the manager
  // acted on it.
  const XOwned<xcb_generic_error_t> error(xcb_request_check(
      connection_, xcb_send_event_checked(
                       connection_, 0, Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message))));
  return !error;
}

bool XClient::RequestActive(xcb_window_t window) {
  // A pager asks for a window it has seen; one that has gone makes a failed request, not a quiet
  // one that the window manager would ignore.
  const XReply attributes(xcb_get_window_attributes_reply, connection_,
                          xcb_get_window_attributes(connection_, window));
  if (!attributes) return false;
  const std::vector<std::uint32_t> active =
      Values32(Root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 1);
  const std::optional<xcb_timestamp_t> now = ServerTime();
  if (!now) return false;
  // Source: a pager.
  return SendToRoot(window, "_NET_ACTIVE_WINDOW",
                    {2, *now, active.empty() ? 0 : active.front(), 0, 0});
}

bool XClient::Active(xcb_window_t window) {
  const auto active =
      XProperty::Send(connection_, Root(), Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
  const auto focus = xcb_get_input_focus(connection_);
  const XProperty activeRead(connection_, active);
  const XReply focusReply(xcb_get_input_focus_reply, connection_, focus);
  const std::span<const std::uint32_t> values = activeRead.Values32();
  return (!values.empty() && values.front() == window) ||
         (focusReply && focusReply->focus == window);
}

bool XClient::HoldsInputFocus(xcb_window_t window) {
  const XReply focus(xcb_get_input_focus_reply, connection_, xcb_get_input_focus(connection_));
  return focus && focus->focus == window;
}

// Appending zero bytes leaves the property's value as it was, yet the server still reports the
// change in a PropertyNotify that carries its time.
std::optional<xcb_timestamp_t> XClient::ServerTime() {
  if (clock_ == XCB_WINDOW_NONE) {
    // Made on first use and kept for later calls; it is input-only and never mapped, so it does
    // not show. clock_ is set only after the server has accepted the window, so a refused creation
    // is tried again next time.
    const xcb_window_t clock = xcb_generate_id(connection_);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const XOwned<xcb_generic_error_t> error(xcb_request_check(
        connection_, xcb_create_window_checked(connection_, 0, clock, Root(), -1, -1, 1, 1, 0,
                                               XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                               XCB_CW_EVENT_MASK, &mask)));
    if (error) {
      Keep(*error);
      return std::nullopt;
    }
    clock_ = clock;
  }
  // Checked, so that a refused change is known at once instead of leaving a wait for its event
  // that would never end. Once the check has its answer, the event is in the queue.
  const XOwned<xcb_generic_error_t> refused(xcb_request_check(
      connection_, xcb_change_property_checked(connection_, XCB_PROP_MODE_APPEND, clock_,
                                               XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "")));
  if (refused) {
    Keep(*refused);
    return std::nullopt;
  }
  // Reads only what is already queued and so cannot block. Other events are dropped on the way,
  // and the loop ends at the first notify for clock_.
  while (const XOwned<xcb_generic_event_t> event{xcb_poll_for_queued_event(connection_)}) {
    if (event->response_type == 0) {
      Keep(*reinterpret_cast<const xcb_generic_error_t*>(event.get()));
    } else if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (notify->window == clock_) return notify->time;
    }
  }
  return std::nullopt;
}

void XClient::Keep(const xcb_generic_error_t& error) {
  if (!error_) error_ = error;
}

std::optional<xcb_generic_error_t> XClient::TakeError() {
  return std::exchange(error_, std::nullopt);
}

bool XClient::Sync() {
  // The focus itself is of no interest: the server handles a connection's requests in order, so a
  // reply proves the earlier ones handled. It does not prove that they succeeded; the error of an
  // unchecked one goes to the event queue.
  const XReply reply(xcb_get_input_focus_reply, connection_, xcb_get_input_focus(connection_));
  return static_cast<bool>(reply);
}
