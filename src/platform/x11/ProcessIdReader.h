#pragma once
// The process behind a window: the X-Resource extension's local client pid (what the server knows
// of the connection that created the window), else the window's own _NET_WM_PID claim.

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <unordered_map>

class XConnection;

class ProcessIdReader {
 public:
  struct Result {
    std::uint32_t pid = 0;
    bool windowGone = false;
  };

  // Only when the server has the extension (XConnection::HasXRes).
  static xcb_res_query_client_ids_cookie_t SendXRes(const XConnection& x, xcb_window_t window);
  // 0 when the server cannot tell (a remote client, or no such client).
  static std::uint32_t ReceiveXRes(const XConnection& x, xcb_res_query_client_ids_cookie_t cookie);
  static xcb_get_property_cookie_t SendNetWmPid(const XConnection& x, xcb_window_t window);
  static Result ReceiveNetWmPid(const XConnection& x, xcb_get_property_cookie_t cookie);

  // The local process of every client the server can name, keyed by the client's resource id
  // base: one query stands for a question per window. Only when the server has the extension.
  using ClientPids = std::unordered_map<std::uint32_t, std::uint32_t>;
  static xcb_res_query_client_ids_cookie_t SendAllClients(const XConnection& x);
  static ClientPids ReceiveAllClients(const XConnection& x,
                                      xcb_res_query_client_ids_cookie_t cookie);
  // What the extension would answer for the window alone: the process of the client whose id
  // base the window's id carries; 0 when the server could not tell.
  static std::uint32_t Owner(const XConnection& x, const ClientPids& pids, xcb_window_t window);

  // One round trip, both questions at once. The _NET_WM_PID read doubles as the existence check:
  // the extension answers for the creating connection even after the window itself is gone.
  static Result Read(const XConnection& x, xcb_window_t window);
};
