#include "platform/x11/WindowFacts.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/FrameExtents.h"
#include "platform/x11/WindowGeometry.h"
#include "platform/x11/WmState.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

namespace {

struct Cookies {
  xcb_translate_coordinates_cookie_t position;
  xcb_get_geometry_cookie_t geometry;
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_property_cookie_t extents;
  xcb_get_property_cookie_t wmState;
  xcb_get_property_cookie_t netState;
};

}  // namespace

std::vector<WindowBackend::Facts> WindowFacts::Read(const XConnection& x,
                                                    const std::vector<HWND>& windows) {
  xcb_connection_t* c = x.Get();
  const XAtoms& atoms = x.Atoms();
  std::vector<Cookies> cookies;
  cookies.reserve(windows.size());
  for (const HWND window : windows) {
    cookies.push_back(Cookies{
        xcb_translate_coordinates(c, window, x.Root(), 0, 0),
        xcb_get_geometry(c, window),
        xcb_get_window_attributes(c, window),
        WindowGeometry::SendExtents(x, window),
        WmState::Send(x, window),
        XProperty::Send(c, window, atoms.netWmState, XCB_ATOM_ATOM, 64),
    });
  }
  std::vector<WindowBackend::Facts> facts(windows.size());
  std::vector<bool> overrideRedirect(windows.size());
  bool anyManaged = false;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // Every reply is taken, whatever came before it, so that none is left behind in xcb.
    const XReply position(xcb_translate_coordinates_reply, c, cookies[i].position);
    const XReply geometry(xcb_get_geometry_reply, c, cookies[i].geometry);
    const XReply attributes(xcb_get_window_attributes_reply, c, cookies[i].attributes);
    const FrameExtents extents =
        WindowGeometry::ReceiveExtents(x, cookies[i].extents).value_or(FrameExtents{});
    const WmState::Result wmState = WmState::Receive(x, cookies[i].wmState);
    const XProperty netState(c, cookies[i].netState);
    WindowBackend::Facts& fact = facts[i];
    if (!position || !geometry || !attributes) {
      fact.gone = true;
      continue;
    }
    // As GetWindowRect: the border and the frame around the translated origin.
    const std::int32_t border = geometry->border_width;
    fact.outer =
        RECT{position->dst_x - border - extents.left, position->dst_y - border - extents.top,
             position->dst_x + geometry->width + border + extents.right,
             position->dst_y + geometry->height + border + extents.bottom};
    fact.managed = wmState.present && !attributes->override_redirect;
    overrideRedirect[i] = attributes->override_redirect != 0;
    anyManaged = anyManaged || wmState.present;
    const bool iconic = wmState.present && wmState.state == IcccmState::Iconic;
    fact.minimized = iconic;
    fact.hidden = attributes->map_state == XCB_MAP_STATE_UNMAPPED && !iconic;
    const std::span<const std::uint32_t> states = netState.Values32();
    const auto holds = [&](xcb_atom_t atom) {
      return std::find(states.begin(), states.end(), atom) != states.end();
    };
    fact.maximized = holds(atoms.netWmStateMaximizedVert) && holds(atoms.netWmStateMaximizedHorz);
  }
  // Where no window manager manages any window, every program places its own windows, and each
  // one the desktop would manage is the user's to place.
  if (!anyManaged) {
    for (std::size_t i = 0; i < facts.size(); ++i) {
      if (!facts[i].gone) facts[i].managed = !overrideRedirect[i];
    }
  }
  return facts;
}
