/*
 * Answers questions about windows by asking the X server afresh each time; between calls it keeps
 * only its XClient. Simple questions go straight to that client, and composite answers are built
 * from them: OuterGeometry() from area and extents, ClientStackingTopFirst() from the manager's
 * list and the server's tree, Managed() from state, visibility and frame. An answer built from
 * several round trips can mix moments while the manager is still at work.
 */
#include "XProbe.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <utility>

#include "ManagerRules.h"
#include "platform/x11/XReply.h"

XProbe::XProbe() = default;

XProbe::~XProbe() = default;

bool XProbe::Connected() const {
  return x_.Connected();
}

bool XProbe::Exists(quint32 window) {
  const XReply reply(xcb_get_window_attributes_reply, x_.Get(),
                     xcb_get_window_attributes(x_.Get(), window));
  return static_cast<bool>(reply);
}

bool XProbe::Viewable(quint32 window) {
  const XReply reply(xcb_get_window_attributes_reply, x_.Get(),
                     xcb_get_window_attributes(x_.Get(), window));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<IcccmState> XProbe::WmState(quint32 window) {
  return x_.WmState(window);
}

std::optional<FrameExtents> XProbe::FrameExtents(quint32 window) {
  return x_.Extents(window);
}

std::optional<QRect> XProbe::RootGeometry(quint32 window) {
  return x_.RootGeometry(window);
}

std::optional<QRect> XProbe::OuterGeometry(quint32 window) {
  const std::optional<QRect> inner = RootGeometry(window);
  if (!inner) return std::nullopt;
  const ::FrameExtents extents = FrameExtents(window).value_or(::FrameExtents{});
  // A 400x300 client at (105, 130) with extents left 5, top 30, right 5 and bottom 5 gives 410x335
  // at (100, 100).
  return inner->adjusted(-extents.left, -extents.top, extents.right, extents.bottom);
}

QByteArray XProbe::NetWmName(quint32 window) {
  return x_.Bytes(window, "_NET_WM_NAME", XCB_ATOM_ANY);
}

std::vector<quint32> XProbe::RootChildrenTopFirst() {
  const XReply tree(xcb_query_tree_reply, x_.Get(), xcb_query_tree(x_.Get(), x_.Root()));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  // The server lists children bottom first, so the range is reversed.
  return std::vector<quint32>(
      std::make_reverse_iterator(children + xcb_query_tree_children_length(tree.get())),
      std::make_reverse_iterator(children));
}

std::vector<quint32> XProbe::WindowList(quint32 window, const char* property) {
  return x_.Values32(window, property, XCB_ATOM_WINDOW, 1u << 20);
}

std::vector<quint32> XProbe::ClientStackingTopFirst() {
  // The server's stacking of the frames, not the manager's _NET_CLIENT_LIST_STACKING: icewm
  // writes that list top first, against the standard, and fluxbox leaves it behind.
  const std::vector<quint32> top = RootChildrenTopFirst();
  std::vector<std::pair<std::size_t, quint32>> ranked;
  for (const quint32 client : ClientList()) {
    // The rank is the position of the client's frame among the root's children, 0 being the top.
    // With frames F2, F1 from the top and clients listed as 1, 2, the ranks are 1 and 0 and the
    // result is 2, 1. A client that is gone, or was framed after the tree was read, is not found
    // and is left out.
    const auto at = std::find(top.begin(), top.end(), TopAncestor(client));
    if (at != top.end()) ranked.emplace_back(static_cast<std::size_t>(at - top.begin()), client);
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<quint32> clients;
  for (const auto& entry : ranked) clients.push_back(entry.second);
  return clients;
}

quint32 XProbe::TopClient() {
  const std::vector<quint32> stack = ClientStackingTopFirst();
  return stack.empty() ? 0 : stack.front();
}

std::vector<quint32> XProbe::ClientList() {
  return WindowList(x_.Root(), "_NET_CLIENT_LIST");
}

quint32 XProbe::TopAncestor(quint32 window) {
  // Climbs one parent per round trip: for a client in an inner window in a frame, the third pass
  // returns the frame. Reaching the bound gives the same 0 as a window that is gone.
  for (int depth = 0; depth < 64; ++depth) {
    const XReply tree(xcb_query_tree_reply, x_.Get(), xcb_query_tree(x_.Get(), window));
    if (!tree) return 0;
    if (tree->parent == x_.Root() || tree->parent == XCB_WINDOW_NONE) return window;
    window = tree->parent;
  }
  return 0;
}

quint32 XProbe::ActiveWindow() {
  const std::vector<quint32> active = WindowList(x_.Root(), "_NET_ACTIVE_WINDOW");
  return active.empty() ? 0 : active.front();
}

quint32 XProbe::SelectionOwner(const char* selection) {
  const XReply reply(xcb_get_selection_owner_reply, x_.Get(),
                     xcb_get_selection_owner(x_.Get(), x_.Atom(selection)));
  return reply ? reply->owner : quint32{XCB_WINDOW_NONE};
}

bool XProbe::Supports(const char* hint) {
  const xcb_atom_t wanted = x_.Atom(hint);
  const std::vector<quint32> supported =
      x_.Values32(x_.Root(), "_NET_SUPPORTED", XCB_ATOM_ATOM, 1u << 16);
  if (wanted == XCB_ATOM_NONE) return false;
  return std::find(supported.begin(), supported.end(), wanted) != supported.end();
}

std::optional<bool> XProbe::Allows(quint32 window, const char* action) {
  const std::vector<quint32> allowed =
      x_.Values32(window, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM, 1u << 10);
  if (allowed.empty()) return std::nullopt;
  return std::find(allowed.begin(), allowed.end(), x_.Atom(action)) != allowed.end();
}

bool XProbe::Managed(quint32 window) {
  // Missing extents count against the window only if the manager lists the hint; under a manager
  // that never sets them the window could otherwise never pass.
  if (WmState(window) != IcccmState::Normal || !Viewable(window) ||
      (!FrameExtents(window).has_value() && Supports("_NET_FRAME_EXTENTS"))) {
    return false;
  }
  if (!ManagerRules::HoldsNewWindowsAtTheOrigin()) {
    return true;
  }
  // A held window sits at the root's origin, so another position means it was released. One that
  // is gone by now has no geometry and fails too.
  const std::optional<QRect> client = RootGeometry(window);
  return client && client->topLeft() != QPoint(0, 0);
}

bool XProbe::RequestActive(quint32 window) {
  return Connected() && x_.RequestActive(window);
}

void XProbe::KillClient(quint32 window) {
  // The kill is sent unchecked and may still sit in the output buffer; Sync() sends it and waits
  // until the server has handled it.
  xcb_kill_client(x_.Get(), window);
  x_.Sync();
}
