/*
 * Reads a window's WM_STATE in two halves, so a caller can send several requests before waiting
 * for a reply; each cookie from Send goes to Receive once, on the same connection.
 */
#include "platform/WmState.h"

#include <cstring>

#include "platform/XConnection.h"
#include "platform/XReply.h"

xcb_get_property_cookie_t WmState::Send(const XConnection& x, xcb_window_t window) {
  return xcb_get_property(x.Get(), 0, window, x.Atoms().wmState, x.Atoms().wmState, 0, 2);
}

WmState::Result WmState::Receive(const XConnection& x, xcb_get_property_cookie_t cookie) {
  Result result;
  xcb_generic_error_t* rawError = nullptr;
  XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.Get(), cookie, &rawError));
  XReply<xcb_generic_error_t> error(rawError);
  // A window that merely lacks the property still gets a reply, with format 0.
  if (!reply) {
    result.windowGone = true;
    return result;
  }
  if (reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4) {
    std::uint32_t state = Withdrawn;
    std::memcpy(&state, xcb_get_property_value(reply.get()), sizeof state);
    result.present = true;
    // Other values become Withdrawn, so a damaged property never yields an unnamed state.
    result.state = state == Normal || state == Iconic ? static_cast<State>(state) : Withdrawn;
  }
  return result;
}
