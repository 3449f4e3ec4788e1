#include "platform/XPlacement.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "platform/XAtoms.h"
#include "platform/XReply.h"

namespace {

constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kNormalState = 1;

}  // namespace

XPlacement* XPlacement::Instance() {
  static const std::unique_ptr<XPlacement> instance = []() -> std::unique_ptr<XPlacement> {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
      xcb_disconnect(connection);
      return nullptr;
    }
    return std::unique_ptr<XPlacement>(new XPlacement(connection, screenNumber));
  }();
  return instance.get();
}

XPlacement::XPlacement(xcb_connection_t* connection, int screenNumber)
    : connection_(connection), atoms_(std::make_unique<XAtoms>(XAtoms::Intern(connection))) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
    if (i == screenNumber) {
      root_ = screens.data->root;
      break;
    }
  }
}

XPlacement::~XPlacement() {
  xcb_disconnect(connection_);
}

int XPlacement::FileDescriptor() const {
  return xcb_get_file_descriptor(connection_);
}

void XPlacement::Watch(HWND window) {
  if (window == 0 || watched_.count(window) != 0) {
    return;
  }
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  XReply<xcb_generic_error_t> error{xcb_request_check(
      connection_,
      xcb_change_window_attributes_checked(connection_, window, XCB_CW_EVENT_MASK, &mask))};
  if (!error) {
    watched_.insert(window);
  }
}

void XPlacement::HandleEvent(const void* generic, Changes* changes) {
  const auto& event = *static_cast<const xcb_generic_event_t*>(generic);
  switch (event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
      const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (watched_.count(notify.window) == 0) {
        return;
      }
      if (notify.atom == atoms_->wmState && pendingMinimize_.count(notify.window) != 0 &&
          ReadState(notify.window).wmState == static_cast<int>(kNormalState)) {
        pendingMinimize_.erase(notify.window);
        Iconify(notify.window);
      }
      changes->extents = changes->extents || notify.atom == atoms_->netFrameExtents;
      changes->state = changes->state || notify.atom == atoms_->netWmState;
      return;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto& notify = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
      watched_.erase(notify.window);
      pendingMinimize_.erase(notify.window);
      return;
    }
    default:
      // Errors of requests whose outcome is not looked at, and events nobody here needs.
      return;
  }
}

XPlacement::Changes XPlacement::ProcessEvents() {
  Changes changes;
  while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
    HandleEvent(event.get(), &changes);
  }
  return changes;
}

bool XPlacement::HasWindowManager() {
  XReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, root_, atoms_->netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1),
      nullptr)};
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
    return false;
  }
  const xcb_window_t check = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
  // A window manager that went away leaves a stale id behind.
  XReply<xcb_get_window_attributes_reply_t> attributes{xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, check), nullptr)};
  return attributes != nullptr;
}

bool XPlacement::Supports(std::uint32_t atom) {
  XReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, root_, atoms_->netSupported, XCB_ATOM_ATOM, 0, 4096),
      nullptr)};
  if (!reply || reply->format != 32) {
    return false;
  }
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == atom) {
      return true;
    }
  }
  return false;
}

std::optional<FrameExtents> XPlacement::ReadFrameExtents(HWND window) {
  XReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, atoms_->netFrameExtents, XCB_ATOM_CARDINAL, 0, 4),
      nullptr)};
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) {
    return std::nullopt;
  }
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  FrameExtents extents;
  extents.left = static_cast<std::int32_t>(values[0]);
  extents.right = static_cast<std::int32_t>(values[1]);
  extents.top = static_cast<std::int32_t>(values[2]);
  extents.bottom = static_cast<std::int32_t>(values[3]);
  return extents;
}

FrameExtents XPlacement::RequestFrameExtents(HWND window, int timeoutMs, bool* known) {
  *known = false;
  if (!HasWindowManager()) {
    *known = true;
    return {};
  }
  if (const auto present = ReadFrameExtents(window)) {
    *known = true;
    return *present;
  }
  if (!Supports(atoms_->netRequestFrameExtents)) {
    return {};
  }
  Watch(window);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atoms_->netRequestFrameExtents;
  XReply<xcb_generic_error_t> error{xcb_request_check(
      connection_, xcb_send_event_checked(
                       connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message)))};
  if (error) {
    return {};
  }
  // The answer is a property change of the window; other events met meanwhile are handled as the
  // loop would handle them.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool arrived = false;
  while (!arrived) {
    arrived = ProcessEvents().extents;
    if (arrived || xcb_connection_has_error(connection_) != 0) {
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      break;
    }
    pollfd fd{FileDescriptor(), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
  if (const auto extents = ReadFrameExtents(window)) {
    *known = true;
    return *extents;
  }
  return {};
}

XPlacement::WindowState XPlacement::ReadState(HWND window) {
  WindowState state;
  const auto attributesCookie = xcb_get_window_attributes(connection_, window);
  const auto wmStateCookie =
      xcb_get_property(connection_, 0, window, atoms_->wmState, atoms_->wmState, 0, 2);
  const auto netStateCookie =
      xcb_get_property(connection_, 0, window, atoms_->netWmState, XCB_ATOM_ATOM, 0, 64);
  XReply<xcb_get_window_attributes_reply_t> attributes{
      xcb_get_window_attributes_reply(connection_, attributesCookie, nullptr)};
  XReply<xcb_get_property_reply_t> wmState{
      xcb_get_property_reply(connection_, wmStateCookie, nullptr)};
  XReply<xcb_get_property_reply_t> netState{
      xcb_get_property_reply(connection_, netStateCookie, nullptr)};
  if (!attributes) {
    return state;
  }
  state.exists = true;
  state.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  if (wmState && wmState->format == 32 && xcb_get_property_value_length(wmState.get()) >= 4) {
    state.wmState =
        static_cast<int>(*static_cast<const std::uint32_t*>(xcb_get_property_value(wmState.get())));
  }
  if (netState && netState->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(netState.get()));
    const int count = xcb_get_property_value_length(netState.get()) / 4;
    bool vertical = false;
    bool horizontal = false;
    for (int i = 0; i < count; ++i) {
      vertical = vertical || atoms[i] == atoms_->netWmStateMaximizedVert;
      horizontal = horizontal || atoms[i] == atoms_->netWmStateMaximizedHorz;
    }
    state.maximized = vertical && horizontal;
  }
  return state;
}

std::optional<RECT> XPlacement::ClientRect(HWND window) {
  const auto geometryCookie = xcb_get_geometry(connection_, window);
  const auto translateCookie = xcb_translate_coordinates(connection_, window, root_, 0, 0);
  XReply<xcb_get_geometry_reply_t> geometry{
      xcb_get_geometry_reply(connection_, geometryCookie, nullptr)};
  XReply<xcb_translate_coordinates_reply_t> origin{
      xcb_translate_coordinates_reply(connection_, translateCookie, nullptr)};
  if (!geometry || !origin) {
    return std::nullopt;
  }
  RECT rect{};
  rect.left = origin->dst_x;
  rect.top = origin->dst_y;
  rect.right = rect.left + geometry->width;
  rect.bottom = rect.top + geometry->height;
  return rect;
}

RECT XPlacement::WorkArea() {
  const auto desktopCookie =
      xcb_get_property(connection_, 0, root_, atoms_->netCurrentDesktop, XCB_ATOM_CARDINAL, 0, 1);
  const auto areaCookie =
      xcb_get_property(connection_, 0, root_, atoms_->netWorkarea, XCB_ATOM_CARDINAL, 0, 4096);
  const auto rootCookie = xcb_get_geometry(connection_, root_);
  XReply<xcb_get_property_reply_t> desktop{
      xcb_get_property_reply(connection_, desktopCookie, nullptr)};
  XReply<xcb_get_property_reply_t> area{xcb_get_property_reply(connection_, areaCookie, nullptr)};
  XReply<xcb_get_geometry_reply_t> root{xcb_get_geometry_reply(connection_, rootCookie, nullptr)};
  RECT work{0, 0, root ? root->width : 0, root ? root->height : 0};
  std::uint32_t index = 0;
  if (desktop && desktop->format == 32 && xcb_get_property_value_length(desktop.get()) >= 4) {
    index = *static_cast<const std::uint32_t*>(xcb_get_property_value(desktop.get()));
  }
  if (area && area->format == 32) {
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(area.get()));
    const auto count = static_cast<std::uint32_t>(xcb_get_property_value_length(area.get()) / 4);
    if (count < 4 * (index + 1)) {
      index = 0;
    }
    if (count >= 4) {
      // X coordinates and sizes are 16-bit; a damaged property cannot make the area overflow.
      const auto coordinate = [](std::uint32_t value) {
        return std::clamp(static_cast<std::int32_t>(value), -0x8000, 0x7FFF);
      };
      const std::int32_t x = coordinate(values[4 * index]);
      const std::int32_t y = coordinate(values[4 * index + 1]);
      const auto width =
          static_cast<std::int32_t>(std::min<std::uint32_t>(values[4 * index + 2], 0xFFFF));
      const auto height =
          static_cast<std::int32_t>(std::min<std::uint32_t>(values[4 * index + 3], 0xFFFF));
      work = RECT{x, y, x + width, y + height};
    }
  }
  return work;
}

std::optional<POINT> XPlacement::ScreenSize() {
  XReply<xcb_get_geometry_reply_t> geometry{
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr)};
  if (!geometry) {
    return std::nullopt;
  }
  return POINT{geometry->width, geometry->height};
}

bool XPlacement::Iconify(HWND window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atoms_->wmChangeState;
  message.data.data32[0] = kIconicState;
  XReply<xcb_generic_error_t> error{xcb_request_check(
      connection_, xcb_send_event_checked(
                       connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message)))};
  return !error;
}

bool XPlacement::PostMinimize(HWND window) {
  Watch(window);
  const WindowState state = ReadState(window);
  if (!state.exists) {
    return false;
  }
  if (state.wmState == static_cast<int>(kNormalState)) {
    return Iconify(window);
  }
  // Not managed yet: the window manager ignores the request for a window it does not manage, so
  // it waits until WM_STATE says the window is managed.
  pendingMinimize_.insert(window);
  return true;
}
