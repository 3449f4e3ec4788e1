#include "platform/WindowCommands.h"

#include "platform/LastError.h"
#include "platform/RootMessage.h"
#include "platform/WinApi.h"
#include "platform/WmState.h"
#include "platform/XConnection.h"
#include "platform/XReply.h"

bool WindowCommands::Check(const XConnection& x, xcb_void_cookie_t cookie) {
  XReply<xcb_generic_error_t> error(xcb_request_check(x.Get(), cookie));
  if (error) {
    LastError::SetFromX(*error);
    return false;
  }
  if (x.Broken()) {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return true;
}

WindowCommands::Outcome WindowCommands::Show(const XConnection& x, xcb_window_t window,
                                             int command) {
  Outcome outcome;
  if (command != SW_SHOW && command != SW_HIDE) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return outcome;
  }
  xcb_connection_t* c = x.Get();
  const xcb_get_property_cookie_t stateCookie = WmState::Send(x, window);
  const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, window);
  const WmState::Result state = WmState::Receive(x, stateCookie);
  xcb_generic_error_t* rawError = nullptr;
  XReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, attributesCookie, &rawError));
  XReply<xcb_generic_error_t> error(rawError);
  if (!attributes || state.windowGone) {
    if (error) {
      LastError::SetFromX(*error);
    } else {
      LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    }
    return outcome;
  }
  outcome.wasVisible =
      attributes->map_state != XCB_MAP_STATE_UNMAPPED || state.state == WmState::Iconic;

  if (command == SW_HIDE) {
    // ICCCM 4.1.4: unmap, and tell the window manager with a synthetic UnmapNotify on the root.
    const xcb_void_cookie_t unmap = xcb_unmap_window_checked(c, window);
    xcb_unmap_notify_event_t notify{};
    notify.response_type = XCB_UNMAP_NOTIFY;
    notify.event = x.Root();
    notify.window = window;
    xcb_send_event(c, 0, x.Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&notify));
    outcome.ok = Check(x, unmap);
    return outcome;
  }

  switch (state.state) {
    case WmState::Iconic:
      // Shown in its current state: a minimized window stays minimized.
      outcome.ok = true;
      return outcome;
    case WmState::Normal:
      RootMessage::Send(x, window, x.Atoms().netActiveWindow,
                        {RootMessage::kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
      outcome.ok = Check(x, xcb_map_window_checked(c, window));
      return outcome;
    case WmState::Withdrawn:
      if (attributes->override_redirect != 0) {
        // No window manager stacks it: raise it directly.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      }
      outcome.ok = Check(x, xcb_map_window_checked(c, window));
      return outcome;
  }
  return outcome;
}

bool WindowCommands::Iconify(const XConnection& x, xcb_window_t window) {
  constexpr std::uint32_t kIconicState = WmState::Iconic;
  RootMessage::Send(x, window, x.Atoms().wmChangeState, {kIconicState, 0, 0, 0, 0});
  // The window manager ignores a message about an unknown window; the check after it is what
  // tells whether the window exists.
  xcb_generic_error_t* rawError = nullptr;
  XReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      x.Get(), xcb_get_window_attributes(x.Get(), window), &rawError));
  XReply<xcb_generic_error_t> error(rawError);
  if (attributes) return true;
  if (error) {
    LastError::SetFromX(*error);
  } else {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
  }
  return false;
}
