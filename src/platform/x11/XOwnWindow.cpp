#include "platform/x11/XOwnWindow.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <span>

#include "platform/WindowBackend.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/RootMessage.h"
#include "platform/x11/SupportedHints.h"
#include "platform/x11/WindowCommands.h"
#include "platform/x11/WindowGeometry.h"
#include "platform/x11/WmState.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

XOwnWindow* XOwnWindow::Instance() {
  static const std::unique_ptr<XOwnWindow> instance = []() -> std::unique_ptr<XOwnWindow> {
    std::unique_ptr<XConnection> x = XConnection::Open();
    if (x == nullptr) {
      return nullptr;
    }
    return std::unique_ptr<XOwnWindow>(new XOwnWindow(std::move(x)));
  }();
  return instance.get();
}

XOwnWindow::XOwnWindow(std::unique_ptr<XConnection> x) : x_(std::move(x)) {}

XOwnWindow::~XOwnWindow() = default;

int XOwnWindow::EventDescriptor() const {
  return xcb_get_file_descriptor(x_->Get());
}

void XOwnWindow::Watch(HWND window) {
  if (window == 0 || watched_.count(window) != 0) {
    return;
  }
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  const XOwned<xcb_generic_error_t> error{xcb_request_check(
      x_->Get(),
      xcb_change_window_attributes_checked(x_->Get(), window, XCB_CW_EVENT_MASK, &mask))};
  if (!error) {
    watched_.insert(window);
  }
}

void XOwnWindow::HandleEvent(const void* generic, Changes* changes) {
  const auto& event = *static_cast<const xcb_generic_event_t*>(generic);
  switch (event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
      const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (watched_.count(notify.window) == 0) {
        return;
      }
      const XAtoms& atoms = x_->Atoms();
      if (notify.atom == atoms.wmState && pendingMinimize_.count(notify.window) != 0 &&
          ReadState(notify.window).managedNormal) {
        pendingMinimize_.erase(notify.window);
        WindowCommands::Iconify(*x_, notify.window);
      }
      changes->extents = changes->extents || notify.atom == atoms.netFrameExtents;
      changes->state = changes->state || notify.atom == atoms.netWmState;
      return;
    }
    case XCB_MAP_NOTIFY: {
      const auto& notify = reinterpret_cast<const xcb_map_notify_event_t&>(event);
      if (watched_.count(notify.window) != 0 && mappedOnce_.insert(notify.window).second) {
        changes->mapped = true;
      }
      return;
    }
    case XCB_CONFIGURE_NOTIFY: {
      // A window manager places a window before it maps it; a move after that is someone's
      // request (the user's, the program's), real or announced by a synthetic event.
      const auto& notify = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      if (mappedOnce_.count(notify.window) != 0) {
        configuredSinceMap_.insert(notify.window);
        changes->configured = true;
      }
      return;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto& notify = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
      watched_.erase(notify.window);
      pendingMinimize_.erase(notify.window);
      mappedOnce_.erase(notify.window);
      configuredSinceMap_.erase(notify.window);
      return;
    }
    default:
      // Errors of requests whose outcome is not looked at, and events nobody here needs.
      return;
  }
}

OwnWindow::Changes XOwnWindow::ProcessEvents(bool readSocket) {
  // The connection is the placement's own, so every event it takes in is the placement's.
  class Handler final : public XEventObserver {
   public:
    explicit Handler(XOwnWindow& placement) : placement_(placement) {}
    void Note(const xcb_generic_event_t& event) override {
      placement_.HandleEvent(&event, &changes_);
    }
    Changes changes_;

   private:
    XOwnWindow& placement_;
  };
  Handler handler(*this);
  XEventObserver* const previous = x_->SetEventObserver(&handler);
  x_->DrainEvents(readSocket);
  x_->SetEventObserver(previous);
  return handler.changes_;
}

bool XOwnWindow::WindowManagerRuns(std::optional<std::uint32_t> check) {
  if (!check) {
    return false;
  }
  // A window manager that went away leaves a stale id behind.
  const XReply attributes(xcb_get_window_attributes_reply, x_->Get(),
                          xcb_get_window_attributes(x_->Get(), *check));
  return static_cast<bool>(attributes);
}

std::optional<FrameExtents> XOwnWindow::ReadFrameExtents(HWND window) {
  return WindowGeometry::ReceiveExtents(*x_, WindowGeometry::SendExtents(*x_, window));
}

FrameExtents XOwnWindow::RequestFrameExtents(HWND window, int timeoutMs, bool* known) {
  *known = false;
  xcb_connection_t* c = x_->Get();
  const XAtoms& atoms = x_->Atoms();
  const auto checkCookie =
      XProperty::Send(c, x_->Root(), atoms.netSupportingWmCheck, XCB_ATOM_WINDOW, 1);
  const auto extentsCookie = WindowGeometry::SendExtents(*x_, window);
  const auto supportedCookie = SupportedHints::Send(*x_);
  const XProperty check(c, checkCookie);
  const std::optional<FrameExtents> present = WindowGeometry::ReceiveExtents(*x_, extentsCookie);
  const bool canRequest =
      SupportedHints::ReceiveHolds(*x_, supportedCookie, atoms.netRequestFrameExtents);
  if (!WindowManagerRuns(check.First32())) {
    *known = true;
    return {};
  }
  if (present) {
    *known = true;
    return *present;
  }
  if (!canRequest) {
    return {};
  }
  Watch(window);
  const XOwned<xcb_generic_error_t> error{xcb_request_check(
      c, RootMessage::SendChecked(*x_, window, atoms.netRequestFrameExtents, {0, 0, 0, 0, 0}))};
  if (error) {
    return {};
  }
  // The answer is a property change of the window; other events met meanwhile are handled as the
  // loop would handle them. A change of extents may be another watched window's (a form closed
  // just before loses its frame), so the window's own property decides.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!x_->Broken()) {
    if (ProcessEvents().extents) {
      if (const auto extents = ReadFrameExtents(window)) {
        *known = true;
        return *extents;
      }
      // The reply may have brought events along that the socket no longer shows.
      continue;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      break;
    }
    pollfd fd{EventDescriptor(), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
  if (const auto extents = ReadFrameExtents(window)) {
    *known = true;
    return *extents;
  }
  return {};
}

OwnWindow::State XOwnWindow::ReadState(HWND window) {
  State state;
  xcb_connection_t* c = x_->Get();
  const XAtoms& atoms = x_->Atoms();
  const auto attributesCookie = xcb_get_window_attributes(c, window);
  const auto wmStateCookie = WmState::Send(*x_, window);
  const auto netStateCookie = XProperty::Send(c, window, atoms.netWmState, XCB_ATOM_ATOM, 64);
  const XReply attributes(xcb_get_window_attributes_reply, c, attributesCookie);
  const WmState::Result wmState = WmState::Receive(*x_, wmStateCookie);
  const XProperty netState(c, netStateCookie);
  if (!attributes) {
    return state;
  }
  state.exists = true;
  const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  state.managedNormal = wmState.present && wmState.state == IcccmState::Normal;
  state.iconic = wmState.present && wmState.state == IcccmState::Iconic;
  state.shown = state.managedNormal || (!wmState.present && mapped);
  state.visible = mapped || state.managedNormal || state.iconic;
  const std::span<const std::uint32_t> states = netState.Values32();
  const auto holds = [&](xcb_atom_t atom) {
    return std::find(states.begin(), states.end(), atom) != states.end();
  };
  state.maximized = holds(atoms.netWmStateMaximizedVert) && holds(atoms.netWmStateMaximizedHorz);
  return state;
}

std::optional<RECT> XOwnWindow::ClientRect(HWND window) {
  xcb_connection_t* c = x_->Get();
  const auto geometryCookie = xcb_get_geometry(c, window);
  const auto translateCookie = xcb_translate_coordinates(c, window, x_->Root(), 0, 0);
  const XReply geometry(xcb_get_geometry_reply, c, geometryCookie);
  const XReply origin(xcb_translate_coordinates_reply, c, translateCookie);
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

RECT XOwnWindow::WorkArea() {
  xcb_connection_t* c = x_->Get();
  const auto desktopCookie =
      XProperty::Send(c, x_->Root(), x_->Atoms().netCurrentDesktop, XCB_ATOM_CARDINAL, 1);
  const auto areaCookie =
      XProperty::Send(c, x_->Root(), x_->Atoms().netWorkarea, XCB_ATOM_CARDINAL, 4096);
  const auto rootCookie = xcb_get_geometry(c, x_->Root());
  const XProperty desktop(c, desktopCookie);
  const XProperty area(c, areaCookie);
  const XReply root(xcb_get_geometry_reply, c, rootCookie);
  RECT work{0, 0, root ? root->width : 0, root ? root->height : 0};
  const std::span<const std::uint32_t> values = area.Values32();
  std::size_t index = desktop.First32().value_or(0);
  // A desktop the list does not reach (a damaged index too) takes the first area.
  if (index >= values.size() / 4) {
    index = 0;
  }
  if (values.size() >= 4) {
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
  return work;
}

std::optional<POINT> XOwnWindow::ScreenSize() {
  const XReply geometry(xcb_get_geometry_reply, x_->Get(), xcb_get_geometry(x_->Get(), x_->Root()));
  if (!geometry) {
    return std::nullopt;
  }
  return POINT{geometry->width, geometry->height};
}

std::vector<RECT> XOwnWindow::MonitorRects() {
  return Monitors::Read(*x_);
}

bool XOwnWindow::MoveOuter(HWND window, const RECT& outer) {
  return WindowGeometry::MoveOuter(*x_, window, outer.left, outer.top, outer.right - outer.left,
                                   outer.bottom - outer.top) == WindowBackend::Outcome::kDone;
}

void XOwnWindow::ResizeClient(HWND window, int width, int height) {
  const std::uint32_t size[] = {static_cast<std::uint32_t>(std::max(1, width)),
                                static_cast<std::uint32_t>(std::max(1, height))};
  xcb_configure_window(x_->Get(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_flush(x_->Get());
}

bool XOwnWindow::PostMinimize(HWND window) {
  Watch(window);
  const State state = ReadState(window);
  if (!state.exists) {
    return false;
  }
  if (state.managedNormal) {
    return WindowCommands::Iconify(*x_, window) == WindowBackend::Outcome::kDone;
  }
  // Not managed yet: the window manager ignores the request for a window it does not manage, so
  // it waits until WM_STATE says the window is managed.
  pendingMinimize_.insert(window);
  return true;
}
