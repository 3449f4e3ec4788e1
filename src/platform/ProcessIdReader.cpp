#include "platform/ProcessIdReader.h"

#include <cstring>

#include "platform/XConnection.h"
#include "platform/XReply.h"

xcb_res_query_client_ids_cookie_t ProcessIdReader::SendXRes(const XConnection& x,
                                                            xcb_window_t window) {
  // The X-Resource extension's own record type: which client, and which of its ids are wanted.
  xcb_res_client_id_spec_t wanted{};
  // Any resource id of a client identifies that client, so the window's own id will do.
  wanted.client = window;
  wanted.mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID;
  return xcb_res_query_client_ids(x.Get(), 1, &wanted);
}

std::uint32_t ProcessIdReader::ReceiveXRes(const XConnection& x,
                                           xcb_res_query_client_ids_cookie_t cookie) {
  xcb_generic_error_t* rawError = nullptr;
  XReply<xcb_res_query_client_ids_reply_t> reply(
      xcb_res_query_client_ids_reply(x.Get(), cookie, &rawError));
  XReply<xcb_generic_error_t> error(rawError);
  if (!reply) return 0;
  for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
       xcb_res_client_id_value_next(&ids)) {
    // Only the local process id was asked for, and the server answers only ids it knows.
    if (xcb_res_client_id_value_value_length(ids.data) >= 1) {
      return *xcb_res_client_id_value_value(ids.data);
    }
  }
  return 0;
}

xcb_get_property_cookie_t ProcessIdReader::SendNetWmPid(const XConnection& x, xcb_window_t window) {
  return xcb_get_property(x.Get(), 0, window, x.Atoms().netWmPid, XCB_ATOM_CARDINAL, 0, 1);
}

ProcessIdReader::Result ProcessIdReader::ReceiveNetWmPid(const XConnection& x,
                                                         xcb_get_property_cookie_t cookie) {
  Result result;
  xcb_generic_error_t* rawError = nullptr;
  XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.Get(), cookie, &rawError));
  XReply<xcb_generic_error_t> error(rawError);
  if (!reply) {
    result.windowGone = true;
    return result;
  }
  if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
      xcb_get_property_value_length(reply.get()) >= 4) {
    std::memcpy(&result.pid, xcb_get_property_value(reply.get()), sizeof result.pid);
  }
  return result;
}

ProcessIdReader::Result ProcessIdReader::Read(const XConnection& x, xcb_window_t window) {
  xcb_res_query_client_ids_cookie_t xres{};
  if (x.HasXRes()) xres = SendXRes(x, window);
  // Sent before the first reply is awaited, which keeps the two questions to one round trip.
  const xcb_get_property_cookie_t netWmPid = SendNetWmPid(x, window);
  const std::uint32_t fromServer = x.HasXRes() ? ReceiveXRes(x, xres) : 0;
  Result result = ReceiveNetWmPid(x, netWmPid);
  // This check must come before the server's pid is used, or a vanished window would still be
  // given an owner.
  if (result.windowGone) return Result{0, true};
  // The server's answer wins over the window's claim: 4321 against 17 gives 4321, while 0 against
  // 17 leaves 17.
  if (fromServer != 0) result.pid = fromServer;
  return result;
}
