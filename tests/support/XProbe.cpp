#include "XProbe.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;
}  // namespace

XProbe::XProbe() {
  int screenNumber = 0;
  connection_ = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection_)) return;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
    if (i == screenNumber) root_ = screens.data->root;
  }
}

XProbe::~XProbe() {
  xcb_disconnect(connection_);
}

bool XProbe::Connected() const {
  return xcb_connection_has_error(connection_) == 0 && root_ != 0;
}

quint32 XProbe::Atom(const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_,
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : quint32{XCB_ATOM_NONE};
}

bool XProbe::Exists(quint32 window) {
  Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window), nullptr));
  return reply != nullptr;
}

bool XProbe::Viewable(quint32 window) {
  Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window), nullptr));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

int XProbe::WmState(quint32 window) {
  const xcb_atom_t wmState = Atom("WM_STATE");
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, wmState, wmState, 0, 2), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
    return kNoWmState;
  }
  std::uint32_t state = 0;
  std::memcpy(&state, xcb_get_property_value(reply.get()), sizeof state);
  return static_cast<int>(state);
}

std::optional<XProbe::Extents> XProbe::FrameExtents(quint32 window) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
      nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) {
    return std::nullopt;
  }
  std::uint32_t values[4];
  std::memcpy(values, xcb_get_property_value(reply.get()), sizeof values);
  return Extents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                 static_cast<int>(values[2]), static_cast<int>(values[3])};
}

std::optional<QRect> XProbe::RootGeometry(quint32 window) {
  const auto positionCookie = xcb_translate_coordinates(connection_, window, root_, 0, 0);
  const auto geometryCookie = xcb_get_geometry(connection_, window);
  Reply<xcb_translate_coordinates_reply_t> position(
      xcb_translate_coordinates_reply(connection_, positionCookie, nullptr));
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection_, geometryCookie, nullptr));
  if (!position || !geometry) return std::nullopt;
  return QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
}

std::optional<QRect> XProbe::OuterGeometry(quint32 window) {
  const std::optional<QRect> inner = RootGeometry(window);
  if (!inner) return std::nullopt;
  const Extents extents = FrameExtents(window).value_or(Extents{});
  return inner->adjusted(-extents.left, -extents.top, extents.right, extents.bottom);
}

QByteArray XProbe::NetWmName(quint32 window) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, Atom("_NET_WM_NAME"), XCB_ATOM_ANY, 0, 1 << 16),
      nullptr));
  if (!reply || reply->format != 8) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
}

std::vector<quint32> XProbe::RootChildrenTopFirst() {
  Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return std::vector<quint32>(
      std::make_reverse_iterator(children + xcb_query_tree_children_length(tree.get())),
      std::make_reverse_iterator(children));
}

std::vector<quint32> XProbe::WindowList(quint32 window, const char* property) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, Atom(property), XCB_ATOM_WINDOW, 0, 1 << 20),
      nullptr));
  if (!reply || reply->format != 32) return {};
  const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
  return std::vector<quint32>(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
}

std::vector<quint32> XProbe::ClientStackingTopFirst() {
  std::vector<quint32> bottomFirst = WindowList(root_, "_NET_CLIENT_LIST_STACKING");
  return std::vector<quint32>(bottomFirst.rbegin(), bottomFirst.rend());
}

quint32 XProbe::TopClient() {
  const std::vector<quint32> stack = ClientStackingTopFirst();
  return stack.empty() ? 0 : stack.front();
}

std::vector<quint32> XProbe::ClientList() {
  return WindowList(root_, "_NET_CLIENT_LIST");
}

quint32 XProbe::TopAncestor(quint32 window) {
  for (int depth = 0; depth < 64; ++depth) {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree) return 0;
    if (tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) return window;
    window = tree->parent;
  }
  return 0;
}

quint32 XProbe::ActiveWindow() {
  const std::vector<quint32> active = WindowList(root_, "_NET_ACTIVE_WINDOW");
  return active.empty() ? 0 : active.front();
}

quint32 XProbe::SelectionOwner(const char* selection) {
  Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, Atom(selection)), nullptr));
  return reply ? reply->owner : quint32{XCB_WINDOW_NONE};
}

bool XProbe::Supports(const char* hint) {
  const xcb_atom_t wanted = Atom(hint);
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, root_, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1 << 16),
      nullptr));
  if (wanted == XCB_ATOM_NONE || !reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(atoms, atoms + count, wanted) != atoms + count;
}

bool XProbe::Managed(quint32 window) {
  return WmState(window) == 1 && Viewable(window) &&
         (FrameExtents(window).has_value() || !Supports("_NET_FRAME_EXTENTS"));
}

bool XProbe::RequestActive(quint32 window) {
  if (!Connected()) return false;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom("_NET_ACTIVE_WINDOW");
  message.data.data32[0] = 2;  // source: a pager
  message.data.data32[1] = XCB_CURRENT_TIME;
  message.data.data32[2] = ActiveWindow();
  Reply<xcb_generic_error_t> error(xcb_request_check(
      connection_, xcb_send_event_checked(
                       connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message))));
  return !error;
}

void XProbe::KillClient(quint32 window) {
  if (connection_ == nullptr) return;
  xcb_kill_client(connection_, window);
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}
