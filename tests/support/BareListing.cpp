/*
 * Lists an X server's windows with their titles, sending the requests of a round before reading
 * its replies, so that waiting does not grow with each window. List joins the root's children to
 * the managed clients they frame and gives the topmost first, with process ids; OneTitleEach keeps
 * to the caller's windows and order and leaves the pid 0. Both return an empty list when the
 * root's tree cannot be read.
 */
#include "BareListing.h"

#include <xcb/res.h>

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "XClient.h"
#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

namespace {

struct Asked {
  xcb_get_property_cookie_t title;
  xcb_res_query_client_ids_cookie_t pid;
};

// The server looks up the client that owns the window id, so the window itself is enough to ask
// for a pid.
Asked Ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName, xcb_atom_t utf8) {
  xcb_res_client_id_spec_t wanted{};
  wanted.client = window;
  wanted.mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID;
  return {XProperty::Send(c, window, netWmName, utf8, 64), xcb_res_query_client_ids(c, 1, &wanted)};
}

// Whatever the server does not answer leaves its field as the caller set it. The title comes
// first, so a failed pid query does not lose it.
void Receive(xcb_connection_t* c, const Asked& asked, BareListing::Window& window) {
  const XProperty title(c, asked.title);
  if (const std::optional<std::string_view> bytes = title.Bytes8()) {
    window.title = QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
  }
  const XReply ids(xcb_res_query_client_ids_reply, c, asked.pid);
  if (!ids) return;
  auto values = xcb_res_query_client_ids_ids_iterator(ids.get());
  // Both checks come before the read: the reply may list no ids, or an id without a value.
  if (values.rem > 0 && xcb_res_client_id_value_value_length(values.data) > 0) {
    window.pid = *xcb_res_client_id_value_value(values.data);
  }
}

}  // namespace

std::vector<BareListing::Window> BareListing::List(XClient& x) {
  xcb_connection_t* c = x.Get();
  const xcb_atom_t clientList = x.Atom("_NET_CLIENT_LIST");
  const xcb_atom_t netWmName = x.Atom("_NET_WM_NAME");
  const xcb_atom_t utf8 = x.Atom("UTF8_STRING");

  // Round one: the stacking order and the managed clients.
  const xcb_query_tree_cookie_t rootTree = xcb_query_tree(c, x.Root());
  const xcb_get_property_cookie_t clientsCookie =
      XProperty::Send(c, x.Root(), clientList, XCB_ATOM_WINDOW, 1u << 20);
  const XReply tree(xcb_query_tree_reply, c, rootTree);
  const XProperty clientsProperty(c, clientsCookie);
  if (!tree) return {};
  // This view points into the tree reply, which must outlive it.
  const std::span<const xcb_window_t> children(xcb_query_tree_children(tree.get()),
                                               xcb_query_tree_children_length(tree.get()));
  const std::span<const std::uint32_t> clients = clientsProperty.Values32();

  // Round two: each client's frame, title and process.
  std::vector<xcb_query_tree_cookie_t> parents;
  std::vector<Asked> clientFacts;
  for (xcb_window_t client : clients) {
    parents.push_back(xcb_query_tree(c, client));
    clientFacts.push_back(Ask(c, client, netWmName, utf8));
  }
  std::unordered_map<xcb_window_t, Window> byFrame;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    Window window{clients[i], {}, 0};
    const XReply parent(xcb_query_tree_reply, c, parents[i]);
    Receive(c, clientFacts[i], window);
    // The key is the root's child that stands for the client: its parent when reparented, or the
    // client itself when it sits directly on the root. A client whose tree query fails, such as
    // one just destroyed, is left out.
    if (parent) byFrame.emplace(parent->parent == x.Root() ? clients[i] : parent->parent, window);
  }

  // Round three: the root's children that frame no client stand for themselves.
  std::vector<Window> listed;
  std::vector<std::size_t> unframed;
  std::vector<Asked> unframedFacts;
  // The server gives children bottom to top, so counting down puts the topmost first; no children
  // means no pass.
  for (std::size_t i = children.size(); i-- > 0;) {
    const auto found = byFrame.find(children[i]);
    if (found != byFrame.end()) {
      listed.push_back(found->second);
    } else {
      // An index stays valid while the list grows, where a pointer might not. For children A, F, B
      // with F framing client C, the list becomes B, C, A and the indexes 0 and 2.
      unframed.push_back(listed.size());
      listed.push_back(Window{children[i], {}, 0});
      unframedFacts.push_back(Ask(c, children[i], netWmName, utf8));
    }
  }
  for (std::size_t k = 0; k < unframed.size(); ++k)
    Receive(c, unframedFacts[k], listed[unframed[k]]);
  return listed;
}

std::vector<BareListing::Window> BareListing::OneTitleEach(
    XClient& x, const std::vector<xcb_window_t>& windows) {
  xcb_connection_t* c = x.Get();
  const xcb_atom_t clientList = x.Atom("_NET_CLIENT_LIST");
  const xcb_atom_t netWmName = x.Atom("_NET_WM_NAME");
  const xcb_atom_t utf8 = x.Atom("UTF8_STRING");
  const xcb_query_tree_cookie_t rootTree = xcb_query_tree(c, x.Root());
  const xcb_get_property_cookie_t clientsCookie =
      XProperty::Send(c, x.Root(), clientList, XCB_ATOM_WINDOW, 1u << 20);
  const XReply tree(xcb_query_tree_reply, c, rootTree);
  const XProperty clientsProperty(c, clientsCookie);
  if (!tree) return {};
  std::vector<xcb_get_property_cookie_t> titles;
  titles.reserve(windows.size());
  for (xcb_window_t window : windows) {
    titles.push_back(XProperty::Send(c, window, netWmName, utf8, 64));
  }
  std::vector<Window> listed;
  listed.reserve(windows.size());
  // Each window given yields one entry, even when it has no title, so results match the input by
  // position.
  for (std::size_t k = 0; k < titles.size(); ++k) {
    Window window{windows[k], {}, 0};
    const XProperty title(c, titles[k]);
    if (const std::optional<std::string_view> bytes = title.Bytes8()) {
      window.title = QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
    }
    listed.push_back(std::move(window));
  }
  return listed;
}
