#include "platform/x11/WindowCommands.h"

#include <algorithm>

#include "platform/x11/IconicWait.h"
#include "platform/x11/RootMessage.h"
#include "platform/x11/ServerTime.h"
#include "platform/x11/WmState.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XFailure.h"
#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

WindowCommands::Result WindowCommands::Show(const XConnection& x, xcb_window_t window,
                                            bool withdraw) {
  Result outcome;
  xcb_connection_t* c = x.Get();
  const xcb_get_property_cookie_t stateCookie = WmState::Send(x, window);
  const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, window);
  const ServerTime::Cookie timeCookie = ServerTime::Send(x);
  const WmState::Result state = WmState::Receive(x, stateCookie);
  const XReply attributes(xcb_get_window_attributes_reply, c, attributesCookie);
  const xcb_timestamp_t now = ServerTime::Receive(x, timeCookie);
  if (!attributes || state.windowGone) {
    outcome.outcome = XFailure::Of(attributes.Error());
    return outcome;
  }
  outcome.wasVisible =
      attributes->map_state != XCB_MAP_STATE_UNMAPPED || state.state == IcccmState::Iconic;

  outcome.outcome = WindowBackend::Outcome::kDone;
  if (withdraw) {
    // ICCCM 4.1.4: unmap, and tell the window manager with a synthetic UnmapNotify on the root.
    xcb_unmap_window(c, window);
    xcb_unmap_notify_event_t notify{};
    notify.response_type = XCB_UNMAP_NOTIFY;
    notify.event = x.Root();
    notify.window = window;
    xcb_send_event(c, 0, x.Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
    return outcome;
  }

  switch (state.state) {
    case IcccmState::Iconic:
      // Shown in its current state: a minimized window stays minimized.
      return outcome;
    case IcccmState::Normal:
      xcb_map_window(c, window);
      // Stamped with the server's time of this command: a manager that keeps track of the user's
      // last action takes an older stamp, or none, for a request it may ignore.
      RootMessage::Send(x, window, x.Atoms().netActiveWindow,
                        {RootMessage::kSourcePager, now, 0, 0, 0});
      break;
    case IcccmState::Withdrawn:
      if (attributes->override_redirect != 0) {
        // No window manager stacks it: raise it directly.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      }
      xcb_map_window(c, window);
      break;
  }
  // The window existed a moment ago; should it vanish before these requests arrive, their errors
  // come as events and are dropped, as a show of a vanished window reports nothing.
  xcb_flush(c);
  return outcome;
}

WindowBackend::Outcome WindowCommands::Iconify(const XConnection& x, xcb_window_t window) {
  RootMessage::Send(x, window, x.Atoms().wmChangeState,
                    {static_cast<std::uint32_t>(IcccmState::Iconic), 0, 0, 0, 0});
  // The window manager ignores a message about an unknown window; the check after it is what
  // tells whether the window exists.
  const XReply attributes(xcb_get_window_attributes_reply, x.Get(),
                          xcb_get_window_attributes(x.Get(), window));
  return attributes ? WindowBackend::Outcome::kDone : XFailure::Of(attributes.Error());
}

WindowBackend::Outcome WindowCommands::IconifyConfirmed(const XConnection& x, xcb_window_t window) {
  xcb_connection_t* c = x.Get();
  const XAtoms& atoms = x.Atoms();
  // EWMH names a few dozen actions; a longer list is no manager's.
  constexpr std::uint32_t kMostActions = 64;
  const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, window);
  const xcb_get_property_cookie_t stateCookie = WmState::Send(x, window);
  const xcb_get_property_cookie_t actionsCookie =
      XProperty::Send(c, window, atoms.netWmAllowedActions, XCB_ATOM_ATOM, kMostActions);
  const xcb_get_window_attributes_cookie_t rootCookie = xcb_get_window_attributes(c, x.Root());
  const XReply attributes(xcb_get_window_attributes_reply, c, attributesCookie);
  const WmState::Result state = WmState::Receive(x, stateCookie);
  const XProperty actions(c, actionsCookie);
  const XReply root(xcb_get_window_attributes_reply, c, rootCookie);
  if (!attributes || state.windowGone) return XFailure::Of(attributes.Error());
  // A window manager is the one client that redirects the root's substructure.
  if (root && (root->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) == 0) {
    return WindowBackend::Outcome::kNotOffered;
  }
  if (state.state == IcccmState::Iconic) return WindowBackend::Outcome::kDone;
  const std::span<const std::uint32_t> allowed = actions.Values32();
  const bool disallowed =
      state.state == IcccmState::Normal && actions.Type() == XCB_ATOM_ATOM &&
      std::find(allowed.begin(), allowed.end(), atoms.netWmActionMinimize) == allowed.end();
  if (!disallowed) return Iconify(x, window);
  IconicWait wait(x, window, attributes->your_event_mask);
  RootMessage::Send(x, window, atoms.wmChangeState,
                    {static_cast<std::uint32_t>(IcccmState::Iconic), 0, 0, 0, 0});
  return wait.Await(kAnswerMs);
}
