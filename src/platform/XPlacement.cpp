/*
 * Places windows over an X connection of its own: it reads frame extents, states, geometry and the
 * work area, and asks the window manager to iconify. Reads that need several answers send all
 * their requests first and then collect the replies, which saves round trips. Events reach
 * HandleEvent through ProcessEvents, which RequestFrameExtents also runs while it waits. Watch has
 * to come before any wait for a change, since the server reports changes only to clients that
 * asked for them. A minimize that comes too early stays in pendingMinimize_ until a WM_STATE
 * change lets HandleEvent send it.
 */
#include "platform/XPlacement.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "platform/XAtoms.h"
#include "platform/XProperty.h"
#include "platform/XReply.h"

namespace {

// ICCCM numbers, the same in WM_STATE and in the WM_CHANGE_STATE message.
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kNormalState = 1;

}  // namespace

// Connects on the first call and keeps the outcome, a failure included: after a nullptr, later
// calls do not try again.
XPlacement* XPlacement::Instance() {
  static const std::unique_ptr<XPlacement> instance = []() -> std::unique_ptr<XPlacement> {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the object still has to be disconnected.
    if (xcb_connection_has_error(connection)) {
      xcb_disconnect(connection);
      return nullptr;
    }
    return std::unique_ptr<XPlacement>(new XPlacement(connection, screenNumber));
  }();
  return instance.get();
}

// Takes over the connection, which the destructor closes.
XPlacement::XPlacement(xcb_connection_t* connection, int screenNumber)
    : connection_(connection), atoms_(std::make_unique<XAtoms>(XAtoms::Intern(connection))) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // The display name may select a screen other than the first. Screen records vary in length, so
  // the wanted one is reached by stepping through them, not by indexing.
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
  // Property changes announce new states and extents; structure events bring the DestroyNotify
  // that clears the sets.
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  const XOwned<xcb_generic_error_t> error{xcb_request_check(
      connection_,
      xcb_change_window_attributes_checked(connection_, window, XCB_CW_EVENT_MASK, &mask))};
  // Only a window the server accepted is remembered, so a failed attempt can be repeated by a
  // later call.
  if (!error) {
    watched_.insert(window);
  }
}

void XPlacement::HandleEvent(const void* generic, Changes* changes) {
  const auto& event = *static_cast<const xcb_generic_event_t*>(generic);
  // The top bit marks events sent by a client through SendEvent; without it they match the same
  // cases as the server's own.
  switch (event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
      const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (watched_.count(notify.window) == 0) {
        return;
      }
      // The event says that WM_STATE changed, not to what, so the state is read anew. The minimize
      // stays pending until the window is in the normal state.
      if (notify.atom == atoms_->wmState && pendingMinimize_.count(notify.window) != 0 &&
          ReadState(notify.window).wmState == static_cast<int>(kNormalState)) {
        pendingMinimize_.erase(notify.window);
        Iconify(notify.window);
      }
      // Added to what is already set: one batch can hold many events, and a later one must not
      // clear an earlier finding.
      changes->extents = changes->extents || notify.atom == atoms_->netFrameExtents;
      changes->state = changes->state || notify.atom == atoms_->netWmState;
      return;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto& notify = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
      // The server can give the id to a new window, which Watch would skip if the old entry
      // stayed.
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
  // Null ends the loop, when nothing is queued or the connection failed. The poll itself does not
  // block, but HandleEvent can wait for a reply when a minimize is pending.
  while (XOwned<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
    HandleEvent(event.get(), &changes);
  }
  return changes;
}

bool XPlacement::HasWindowManager() {
  const std::optional<std::uint32_t> check =
      XProperty(connection_, XProperty::Send(connection_, root_, atoms_->netSupportingWmCheck,
                                             XCB_ATOM_WINDOW, 1))
          .First32();
  if (!check) {
    return false;
  }
  // A window manager that went away leaves a stale id behind.
  const XReply attributes(xcb_get_window_attributes_reply, connection_,
                          xcb_get_window_attributes(connection_, *check));
  return static_cast<bool>(attributes);
}

// The list is read anew on each call, so a window manager that replaced another is judged by its
// own list.
bool XPlacement::Supports(std::uint32_t atom) {
  const XProperty supported(
      connection_, XProperty::Send(connection_, root_, atoms_->netSupported, XCB_ATOM_ATOM, 4096));
  const std::span<const std::uint32_t> atoms = supported.Values32();
  return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

std::optional<FrameExtents> XPlacement::ReadFrameExtents(HWND window) {
  const XProperty property(
      connection_,
      XProperty::Send(connection_, window, atoms_->netFrameExtents, XCB_ATOM_CARDINAL, 4));
  const std::span<const std::uint32_t> values = property.Values32();
  // A shorter property counts as absent, so nothing is read past its end.
  if (values.size() < 4) {
    return std::nullopt;
  }
  FrameExtents extents;
  // The property's order is left, right, top, bottom, which differs from that of a RECT.
  extents.left = static_cast<std::int32_t>(values[0]);
  extents.right = static_cast<std::int32_t>(values[1]);
  extents.top = static_cast<std::int32_t>(values[2]);
  extents.bottom = static_cast<std::int32_t>(values[3]);
  return extents;
}

// Tries the answers that need no waiting first: no window manager means a known frame of zero, and
// extents already on the window are taken as they are. Only then is the window manager asked.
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
  // Must come before the request, or the answering property change could pass unreported and the
  // wait would run to its deadline.
  Watch(window);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atoms_->netRequestFrameExtents;
  const XOwned<xcb_generic_error_t> error{xcb_request_check(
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
    // Handled before sleeping: xcb may already have read the answer into its queue along with an
    // earlier reply, and poll would then not find the socket readable.
    arrived = ProcessEvents().extents;
    if (arrived || xcb_connection_has_error(connection_) != 0) {
      break;
    }
    // Computed anew each round, so unrelated events cannot prolong the wait: with a timeout of 200
    // and 150 ms gone, poll gets at most 50. Less than a whole millisecond counts as 0 and ends
    // the loop.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      break;
    }
    pollfd fd{FileDescriptor(), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
  // Read after a timeout too: the property, not the event, decides whether the frame is known.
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
      XProperty::Send(connection_, window, atoms_->wmState, atoms_->wmState, 2);
  const auto netStateCookie =
      XProperty::Send(connection_, window, atoms_->netWmState, XCB_ATOM_ATOM, 64);
  const XReply attributes(xcb_get_window_attributes_reply, connection_, attributesCookie);
  const XProperty wmState(connection_, wmStateCookie);
  const XProperty netState(connection_, netStateCookie);
  if (!attributes) {
    return state;
  }
  state.exists = true;
  // A window mapped under an unmapped ancestor counts as mapped, though it cannot be seen.
  state.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  if (const std::optional<std::uint32_t> value = wmState.First32()) {
    state.wmState = static_cast<int>(*value);
  }
  const std::span<const std::uint32_t> states = netState.Values32();
  const auto holds = [&](xcb_atom_t atom) {
    return std::find(states.begin(), states.end(), atom) != states.end();
  };
  state.maximized =
      holds(atoms_->netWmStateMaximizedVert) && holds(atoms_->netWmStateMaximizedHorz);
  return state;
}

std::optional<RECT> XPlacement::ClientRect(HWND window) {
  const auto geometryCookie = xcb_get_geometry(connection_, window);
  // The geometry's own position is relative to the parent, which may be the window manager's
  // frame, so the window's corner 0,0 is translated to the root instead.
  const auto translateCookie = xcb_translate_coordinates(connection_, window, root_, 0, 0);
  const XReply geometry(xcb_get_geometry_reply, connection_, geometryCookie);
  const XReply origin(xcb_translate_coordinates_reply, connection_, translateCookie);
  if (!geometry || !origin) {
    return std::nullopt;
  }
  RECT rect{};
  rect.left = origin->dst_x;
  rect.top = origin->dst_y;
  // Right and bottom lie just outside the window: origin 100,50 and size 800x600 give 900 and 650.
  rect.right = rect.left + geometry->width;
  rect.bottom = rect.top + geometry->height;
  return rect;
}

RECT XPlacement::WorkArea() {
  const auto desktopCookie =
      XProperty::Send(connection_, root_, atoms_->netCurrentDesktop, XCB_ATOM_CARDINAL, 1);
  const auto areaCookie =
      XProperty::Send(connection_, root_, atoms_->netWorkarea, XCB_ATOM_CARDINAL, 4096);
  const auto rootCookie = xcb_get_geometry(connection_, root_);
  const XProperty desktop(connection_, desktopCookie);
  const XProperty area(connection_, areaCookie);
  const XReply root(xcb_get_geometry_reply, connection_, rootCookie);
  // Stays the result when there is no area list; empty if the root's geometry cannot be read
  // either.
  RECT work{0, 0, root ? root->width : 0, root ? root->height : 0};
  const std::span<const std::uint32_t> values = area.Values32();
  // Each desktop has four values, x, y, width and height: index 1 reads values 4 to 7. An unknown
  // desktop counts as 0.
  std::size_t index = desktop.First32().value_or(0);
  // A desktop the list does not reach (a damaged index too) takes the first area.
  if (index >= values.size() / 4) {
    index = 0;
  }
  if (values.size() >= 4) {
    // X coordinates and sizes are 16-bit; a damaged property cannot make the area overflow.
    const auto coordinate = [](std::uint32_t value) {
      // Read as signed before clamping: 0xFFFFFFF6 becomes -10 and stays so, while 70000 is cut to
      // 32767.
      return std::clamp(static_cast<std::int32_t>(value), -0x8000, 0x7FFF);
    };
    const std::int32_t x = coordinate(values[4 * index]);
    const std::int32_t y = coordinate(values[4 * index + 1]);
    // Sizes are compared unsigned. The farthest edge possible is 32767 + 65535 = 98302, well
    // within 32 bits.
    const auto width =
        static_cast<std::int32_t>(std::min<std::uint32_t>(values[4 * index + 2], 0xFFFF));
    const auto height =
        static_cast<std::int32_t>(std::min<std::uint32_t>(values[4 * index + 3], 0xFFFF));
    work = RECT{x, y, x + width, y + height};
  }
  return work;
}

std::optional<POINT> XPlacement::ScreenSize() {
  const XReply geometry(xcb_get_geometry_reply, connection_, xcb_get_geometry(connection_, root_));
  if (!geometry) {
    return std::nullopt;
  }
  return POINT{geometry->width, geometry->height};
}

// Sent to the root with the substructure masks so that it reaches the window manager. True means
// the server accepted the message, not that the window is iconified yet.
bool XPlacement::Iconify(HWND window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atoms_->wmChangeState;
  message.data.data32[0] = kIconicState;
  const XOwned<xcb_generic_error_t> error{xcb_request_check(
      connection_, xcb_send_event_checked(
                       connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message)))};
  return !error;
}

bool XPlacement::PostMinimize(HWND window) {
  // Watched before the state is read: a window that becomes managed just after the read still
  // raises an event, where the opposite order could miss it and leave the minimize waiting.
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
  // True here means queued; HandleEvent sends the request later, so ProcessEvents has to keep
  // running.
  return true;
}
