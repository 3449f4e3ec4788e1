#include "platform/x11/XAtoms.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/x11/XReply.h"

XAtoms XAtoms::Intern(xcb_connection_t* connection) {
  XAtoms atoms;
  const std::array<std::pair<const char*, xcb_atom_t*>, 20> names{{
      {"WM_STATE", &atoms.wmState},
      {"WM_CHANGE_STATE", &atoms.wmChangeState},
      {"UTF8_STRING", &atoms.utf8String},
      {"COMPOUND_TEXT", &atoms.compoundText},
      {"_NET_WM_NAME", &atoms.netWmName},
      {"_NET_WM_PID", &atoms.netWmPid},
      {"_NET_CLIENT_LIST", &atoms.netClientList},
      {"_NET_ACTIVE_WINDOW", &atoms.netActiveWindow},
      {"_NET_FRAME_EXTENTS", &atoms.netFrameExtents},
      {"_NET_MOVERESIZE_WINDOW", &atoms.netMoveResizeWindow},
      {"_NET_SUPPORTED", &atoms.netSupported},
      {"_NET_SUPPORTING_WM_CHECK", &atoms.netSupportingWmCheck},
      {"_NET_WM_STATE", &atoms.netWmState},
      {"_NET_WM_STATE_MAXIMIZED_VERT", &atoms.netWmStateMaximizedVert},
      {"_NET_WM_STATE_MAXIMIZED_HORZ", &atoms.netWmStateMaximizedHorz},
      {"_NET_REQUEST_FRAME_EXTENTS", &atoms.netRequestFrameExtents},
      {"_NET_WORKAREA", &atoms.netWorkarea},
      {"_NET_CURRENT_DESKTOP", &atoms.netCurrentDesktop},
      {"_NET_WM_ALLOWED_ACTIONS", &atoms.netWmAllowedActions},
      {"_NET_WM_ACTION_MINIMIZE", &atoms.netWmActionMinimize},
  }};
  std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const char* name = names[i].first;
    cookies[i] =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const XReply reply(xcb_intern_atom_reply, connection, cookies[i]);
    if (reply) *names[i].second = reply->atom;
  }
  return atoms;
}
