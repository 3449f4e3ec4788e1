#include "platform/x11/WmState.h"

#include "platform/x11/XConnection.h"
#include "platform/x11/XProperty.h"

xcb_get_property_cookie_t WmState::Send(const XConnection& x, xcb_window_t window) {
  return XProperty::Send(x.Get(), window, x.Atoms().wmState, x.Atoms().wmState, 2);
}

WmState::Result WmState::Receive(const XConnection& x, xcb_get_property_cookie_t cookie) {
  const XProperty property(x.Get(), cookie);
  Result result;
  result.windowGone = property.WindowGone();
  if (const std::optional<std::uint32_t> state = property.First32()) {
    result.present = true;
    const auto known = static_cast<IcccmState>(*state);
    result.state =
        known == IcccmState::Normal || known == IcccmState::Iconic ? known : IcccmState::Withdrawn;
  }
  return result;
}
