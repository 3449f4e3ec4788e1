#include "platform/WindowEnumerator.h"

#include <algorithm>
#include <utility>

#include "platform/XConnection.h"
#include "platform/XProperty.h"
#include "platform/XReply.h"

namespace {
// Large enough for any client list a desktop has: 2^20 window ids.
constexpr std::uint32_t kClientListLongs = XProperty::kMaxLongs;

xcb_get_property_cookie_t AskHasProperty(xcb_connection_t* c, xcb_window_t window,
                                         xcb_atom_t atom) {
  // XCB_ATOM_ANY matches whatever type is stored, so the reply's type is none only when the
  // property is absent; no data is needed for that.
  return XProperty::Send(c, window, atom, XCB_ATOM_ANY, 0);
}
}  // namespace

WindowEnumerator::Tree WindowEnumerator::ReceiveTree(xcb_connection_t* c,
                                                     xcb_query_tree_cookie_t cookie) {
  Tree tree;
  const XReply reply(xcb_query_tree_reply, c, cookie);
  // The default Tree has gone set, so a failed query answers a window that is gone, without parent
  // or children.
  if (!reply) return tree;
  tree.gone = false;
  tree.parent = reply->parent;
  const xcb_window_t* children = xcb_query_tree_children(reply.get());
  tree.children.assign(children, children + xcb_query_tree_children_length(reply.get()));
  return tree;
}

std::vector<xcb_window_t> WindowEnumerator::ReceiveWindows(xcb_connection_t* c,
                                                           xcb_get_property_cookie_t cookie) {
  const XProperty property(c, cookie);
  const std::span<const std::uint32_t> windows = property.Values32();
  return {windows.begin(), windows.end()};
}

int WindowEnumerator::ReceiveHasProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  const XProperty property(c, cookie);
  // Gone is kept apart from absent: SearchClients drops a root child that is gone but still lists
  // one that merely lacks WM_STATE.
  if (property.WindowGone()) return -1;
  return property.Type() != XCB_ATOM_NONE ? 1 : 0;
}

std::vector<xcb_window_t> WindowEnumerator::TopLevels(const XConnection& x) {
  xcb_connection_t* c = x.Get();
  const xcb_query_tree_cookie_t rootCookie = xcb_query_tree(c, x.Root());
  const xcb_get_property_cookie_t clientListCookie =
      XProperty::Send(c, x.Root(), x.Atoms().netClientList, XCB_ATOM_WINDOW, kClientListLongs);
  const Tree root = ReceiveTree(c, rootCookie);
  std::vector<xcb_window_t> clients = ReceiveWindows(c, clientListCookie);
  if (root.gone) return {};
  // Each root child stands for one client at most, so a longer list holds ids that match
  // nothing: any client may write the root's list, and a forged one of a million ids cost a round
  // of a million questions at every rebuild. The root children a cut list leaves unmatched are
  // searched for their clients as those of a manager without a list are.
  if (clients.size() > root.children.size()) clients.resize(root.children.size());
  const std::vector<xcb_window_t>& rootChildren = root.children;
  std::vector<xcb_window_t> listed(rootChildren.size(), XCB_WINDOW_NONE);
  std::vector<bool> gone(rootChildren.size(), false);

  MatchClientList(x, rootChildren, clients, listed);
  SearchClients(x, rootChildren, listed, gone);

  std::vector<xcb_window_t> topFirst;
  topFirst.reserve(rootChildren.size());
  for (std::size_t i = rootChildren.size(); i-- > 0;) {
    if (!gone[i]) topFirst.push_back(listed[i]);
  }
  return topFirst;
}

void WindowEnumerator::MatchClientList(const XConnection& x,
                                       const std::vector<xcb_window_t>& rootChildren,
                                       const std::vector<xcb_window_t>& clients,
                                       std::vector<xcb_window_t>& listed) {
  xcb_connection_t* c = x.Get();
  // Sorted pairs rather than a hash map: a tenth of the memory with 10,000 windows.
  std::vector<std::pair<xcb_window_t, std::size_t>> rootChildIndex;
  rootChildIndex.reserve(rootChildren.size());
  for (std::size_t i = 0; i < rootChildren.size(); ++i)
    rootChildIndex.emplace_back(rootChildren[i], i);
  std::sort(rootChildIndex.begin(), rootChildIndex.end());

  // One round: each client's parent. The window manager lists only the clients it manages (and
  // so has given WM_STATE); a client whose parent is the root stands for itself.
  std::vector<xcb_query_tree_cookie_t> clientTrees;
  clientTrees.reserve(clients.size());
  for (xcb_window_t client : clients) clientTrees.push_back(xcb_query_tree(c, client));

  // A client's frame is its ancestor among the root children; with most window managers that is
  // its parent, with some a grandparent, found a level per round for all such clients at once.
  struct Climb {
    xcb_window_t client;
    xcb_window_t ancestor;
  };
  std::vector<Climb> climbs;
  for (std::size_t j = 0; j < clients.size(); ++j) {
    const Tree tree = ReceiveTree(c, clientTrees[j]);
    if (tree.gone || tree.parent == XCB_WINDOW_NONE) continue;
    climbs.push_back({clients[j], tree.parent == x.Root() ? clients[j] : tree.parent});
  }
  for (int depth = 0; !climbs.empty() && depth < kMaxSearchDepth; ++depth) {
    std::vector<Climb> higher;
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (const Climb& climb : climbs) {
      const auto found = std::lower_bound(rootChildIndex.begin(), rootChildIndex.end(),
                                          std::pair<xcb_window_t, std::size_t>(climb.ancestor, 0));
      if (found != rootChildIndex.end() && found->first == climb.ancestor) {
        if (listed[found->second] == XCB_WINDOW_NONE) listed[found->second] = climb.client;
      } else {
        higher.push_back(climb);
        cookies.push_back(xcb_query_tree(c, climb.ancestor));
      }
    }
    climbs.clear();
    for (std::size_t k = 0; k < higher.size(); ++k) {
      const Tree tree = ReceiveTree(c, cookies[k]);
      if (!tree.gone && tree.parent != x.Root() && tree.parent != XCB_WINDOW_NONE) {
        climbs.push_back({higher[k].client, tree.parent});
      }
    }
  }
}

void WindowEnumerator::SearchClients(const XConnection& x,
                                     const std::vector<xcb_window_t>& rootChildren,
                                     std::vector<xcb_window_t>& listed, std::vector<bool>& gone) {
  xcb_connection_t* c = x.Get();
  const xcb_atom_t wmState = x.Atoms().wmState;
  struct Search {
    std::size_t index;
    std::vector<xcb_window_t> frontier;  // one level of descendants, bottom first
  };
  std::vector<Search> searches;
  std::vector<xcb_get_property_cookie_t> stateCookies;
  std::vector<xcb_query_tree_cookie_t> treeCookies;
  for (std::size_t i = 0; i < rootChildren.size(); ++i) {
    if (listed[i] != XCB_WINDOW_NONE) continue;
    searches.push_back({i, {}});
    stateCookies.push_back(AskHasProperty(c, rootChildren[i], wmState));
    treeCookies.push_back(xcb_query_tree(c, rootChildren[i]));
  }
  {
    std::vector<Search> withChildren;
    for (std::size_t k = 0; k < searches.size(); ++k) {
      const int hasState = ReceiveHasProperty(c, stateCookies[k]);
      Tree tree = ReceiveTree(c, treeCookies[k]);
      const std::size_t i = searches[k].index;
      if (tree.gone || hasState < 0) {
        gone[i] = true;
      } else if (hasState > 0 || tree.children.empty()) {
        // A client without a frame, or an unmanaged top-level: it stands for itself.
        listed[i] = rootChildren[i];
      } else {
        withChildren.push_back({i, std::move(tree.children)});
      }
    }
    searches = std::move(withChildren);
  }

  for (int depth = 0; !searches.empty(); ++depth) {
    // Each level: WM_STATE and children of every window of every frontier, in one round.
    std::vector<xcb_get_property_cookie_t> levelStates;
    std::vector<xcb_query_tree_cookie_t> childCookies;
    for (const Search& search : searches) {
      for (xcb_window_t w : search.frontier) {
        levelStates.push_back(AskHasProperty(c, w, wmState));
        childCookies.push_back(xcb_query_tree(c, w));
      }
    }
    std::vector<Search> deeper;
    std::size_t k = 0;
    for (Search& search : searches) {
      xcb_window_t client = XCB_WINDOW_NONE;
      std::vector<xcb_window_t> next;
      for (xcb_window_t w : search.frontier) {
        const int hasState = ReceiveHasProperty(c, levelStates[k]);
        Tree tree = ReceiveTree(c, childCookies[k]);
        // k runs on across all searches, matching the flat order of sending, so both replies are
        // read for every window even after a client is found.
        ++k;
        if (hasState > 0) client = w;  // the last one found is the topmost of its level
        // Appending in frontier order keeps the next level bottom first as well.
        next.insert(next.end(), tree.children.begin(), tree.children.end());
      }
      // A client at a shallower level wins over deeper ones.
      if (client != XCB_WINDOW_NONE) {
        listed[search.index] = client;
      } else if (next.empty() || depth + 1 >= kMaxSearchDepth) {
        // With a limit of 6, depth 5 is the last level examined; after it the root child stands
        // for itself, which also ends the loop.
        listed[search.index] = rootChildren[search.index];
      } else {
        deeper.push_back({search.index, std::move(next)});
      }
    }
    searches = std::move(deeper);
  }
}
