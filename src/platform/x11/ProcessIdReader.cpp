#include "platform/x11/ProcessIdReader.h"

#include "platform/x11/XConnection.h"
#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

xcb_res_query_client_ids_cookie_t ProcessIdReader::SendXRes(const XConnection& x,
                                                            xcb_window_t window) {
  // The X-Resource extension's own record type: which client, and which of its ids are wanted.
  xcb_res_client_id_spec_t wanted{};
  wanted.client = window;
  wanted.mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID;
  return xcb_res_query_client_ids(x.Get(), 1, &wanted);
}

std::uint32_t ProcessIdReader::ReceiveXRes(const XConnection& x,
                                           xcb_res_query_client_ids_cookie_t cookie) {
  const XReply reply(xcb_res_query_client_ids_reply, x.Get(), cookie);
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

xcb_res_query_client_ids_cookie_t ProcessIdReader::SendAllClients(const XConnection& x) {
  // A client of 0 asks about every client of the server.
  xcb_res_client_id_spec_t wanted{};
  wanted.client = 0;
  wanted.mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID;
  return xcb_res_query_client_ids(x.Get(), 1, &wanted);
}

ProcessIdReader::ClientPids ProcessIdReader::ReceiveAllClients(
    const XConnection& x, xcb_res_query_client_ids_cookie_t cookie) {
  ClientPids pids;
  const XReply reply(xcb_res_query_client_ids_reply, x.Get(), cookie);
  if (!reply) return pids;
  pids.reserve(static_cast<std::size_t>(xcb_res_query_client_ids_ids_length(reply.get())));
  for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
       xcb_res_client_id_value_next(&ids)) {
    // Each value names its client by the client's id base; a client whose process the server
    // cannot tell (a remote one) has no value.
    if (xcb_res_client_id_value_value_length(ids.data) >= 1) {
      const std::uint32_t pid = *xcb_res_client_id_value_value(ids.data);
      [[maybe_unused]] const auto& [asker, length] = *ids.data;
      if (pid != 0) pids.emplace(asker.client, pid);
    }
  }
  return pids;
}

std::uint32_t ProcessIdReader::Owner(const XConnection& x, const ClientPids& pids,
                                     xcb_window_t window) {
  // Every client's ids share the server's id mask; what lies outside it names the client.
  const auto found = pids.find(window & ~xcb_get_setup(x.Get())->resource_id_mask);
  return found == pids.end() ? 0 : found->second;
}

xcb_get_property_cookie_t ProcessIdReader::SendNetWmPid(const XConnection& x, xcb_window_t window) {
  return XProperty::Send(x.Get(), window, x.Atoms().netWmPid, XCB_ATOM_CARDINAL, 1);
}

ProcessIdReader::Result ProcessIdReader::ReceiveNetWmPid(const XConnection& x,
                                                         xcb_get_property_cookie_t cookie) {
  const XProperty property(x.Get(), cookie);
  return Result{property.First32().value_or(0), property.WindowGone()};
}

ProcessIdReader::Result ProcessIdReader::Read(const XConnection& x, xcb_window_t window) {
  xcb_res_query_client_ids_cookie_t xres{};
  if (x.HasXRes()) xres = SendXRes(x, window);
  const xcb_get_property_cookie_t netWmPid = SendNetWmPid(x, window);
  const std::uint32_t fromServer = x.HasXRes() ? ReceiveXRes(x, xres) : 0;
  Result result = ReceiveNetWmPid(x, netWmPid);
  if (result.windowGone) return Result{0, true};
  if (fromServer != 0) result.pid = fromServer;
  return result;
}
