#include "platform/x11/WindowEnumerator.h"

#include <algorithm>
#include <utility>

#include "platform/x11/TopLevelCache.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

namespace {
// Large enough for any client list a desktop has: 2^20 window ids.
constexpr std::uint32_t kClientListLongs = XProperty::kMaxLongs;

xcb_get_property_cookie_t AskHasProperty(xcb_connection_t* c, xcb_window_t window,
                                         xcb_atom_t atom) {
  return XProperty::Send(c, window, atom, XCB_ATOM_ANY, 0);
}
}  // namespace

WindowEnumerator::Tree WindowEnumerator::ReceiveTree(xcb_connection_t* c,
                                                     xcb_query_tree_cookie_t cookie) {
  Tree tree;
  const XReply reply(xcb_query_tree_reply, c, cookie);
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
  if (property.WindowGone()) return -1;
  return property.Type() != XCB_ATOM_NONE ? 1 : 0;
}

std::vector<xcb_window_t> WindowEnumerator::TopLevels(const XConnection& x, TopLevelCache& cache) {
  xcb_connection_t* c = x.Get();
  const xcb_query_tree_cookie_t rootCookie = xcb_query_tree(c, x.Root());
  const xcb_get_property_cookie_t clientListCookie =
      XProperty::Send(c, x.Root(), x.Atoms().netClientList, XCB_ATOM_WINDOW, kClientListLongs);
  const Tree root = ReceiveTree(c, rootCookie);
  std::vector<xcb_window_t> clients = ReceiveWindows(c, clientListCookie);
  // What changed before the root's children were read came before their reply: the kept answers
  // hear of it before they are used.
  x.DrainEvents(false);
  if (root.gone) return {};
  // Each root child stands for one client at most, so a longer list holds ids that match
  // nothing: any client may write the root's list, and a forged one of a million ids cost a round
  // of a million questions at every rebuild. The root children a cut list leaves unmatched are
  // searched for their clients as those of a manager without a list are.
  if (clients.size() > root.children.size()) clients.resize(root.children.size());
  const std::vector<xcb_window_t>& rootChildren = root.children;
  if (const std::vector<xcb_window_t>* same = cache.Repeat(rootChildren, clients)) return *same;
  std::vector<xcb_window_t> listed(rootChildren.size(), XCB_WINDOW_NONE);
  std::vector<bool> gone(rootChildren.size(), false);

  const bool matchAsked = MatchClientList(x, cache, rootChildren, clients, listed);
  const bool searchAsked = SearchClients(x, cache, rootChildren, listed, gone);
  cache.EndRebuild();

  std::vector<xcb_window_t> topFirst;
  topFirst.reserve(rootChildren.size());
  for (std::size_t i = rootChildren.size(); i-- > 0;) {
    if (!gone[i]) topFirst.push_back(listed[i]);
  }
  if (!matchAsked && !searchAsked) cache.KeepListing(rootChildren, clients, topFirst);
  return topFirst;
}

bool WindowEnumerator::MatchClientList(const XConnection& x, TopLevelCache& cache,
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
  const auto rootChildAt = [&rootChildIndex](xcb_window_t window) -> std::ptrdiff_t {
    const auto found = std::lower_bound(rootChildIndex.begin(), rootChildIndex.end(),
                                        std::pair<xcb_window_t, std::size_t>(window, 0));
    if (found == rootChildIndex.end() || found->first != window) return -1;
    return static_cast<std::ptrdiff_t>(found->second);
  };

  // Each client's frame, by the client's place in the list; the first client of a frame stands
  // for it, whichever rebuild found the frame.
  std::vector<xcb_window_t> frames(clients.size(), XCB_WINDOW_NONE);

  // One round: the parent of each client whose frame is not known. The window manager lists
  // only the clients it manages (and so has given WM_STATE); a client whose parent is the root
  // stands for itself. A known frame that is no longer a root child is asked again.
  std::vector<std::size_t> asked;
  std::vector<xcb_query_tree_cookie_t> clientTrees;
  for (std::size_t j = 0; j < clients.size(); ++j) {
    const xcb_window_t known = cache.FrameOf(clients[j]);
    if (known != XCB_WINDOW_NONE && rootChildAt(known) >= 0) {
      frames[j] = known;
      cache.CarryFrame(clients[j]);
      continue;
    }
    cache.SelectForFrame(clients[j]);
    asked.push_back(j);
    clientTrees.push_back(xcb_query_tree(c, clients[j]));
  }

  // A client's frame is its ancestor among the root children; with most window managers that is
  // its parent, with some a grandparent, found a level per round for all such clients at once.
  struct Climb {
    std::size_t client;  // in clients
    xcb_window_t ancestor;
    std::vector<xcb_window_t> restsOn;  // the client and the windows between it and ancestor
  };
  std::vector<Climb> climbs;
  for (std::size_t k = 0; k < asked.size(); ++k) {
    const std::size_t j = asked[k];
    const Tree tree = ReceiveTree(c, clientTrees[k]);
    if (tree.gone || tree.parent == XCB_WINDOW_NONE) continue;
    climbs.push_back({j, tree.parent == x.Root() ? clients[j] : tree.parent, {clients[j]}});
  }
  for (int depth = 0; !climbs.empty() && depth < kMaxSearchDepth; ++depth) {
    std::vector<Climb> higher;
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (Climb& climb : climbs) {
      if (rootChildAt(climb.ancestor) >= 0) {
        frames[climb.client] = climb.ancestor;
        cache.KeepFrame(clients[climb.client], climb.ancestor, climb.restsOn);
      } else {
        cache.SelectForFrame(climb.ancestor);
        cookies.push_back(xcb_query_tree(c, climb.ancestor));
        higher.push_back(std::move(climb));
      }
    }
    climbs.clear();
    for (std::size_t k = 0; k < higher.size(); ++k) {
      const Tree tree = ReceiveTree(c, cookies[k]);
      if (!tree.gone && tree.parent != x.Root() && tree.parent != XCB_WINDOW_NONE) {
        higher[k].restsOn.push_back(higher[k].ancestor);
        higher[k].ancestor = tree.parent;
        climbs.push_back(std::move(higher[k]));
      }
    }
  }

  for (std::size_t j = 0; j < clients.size(); ++j) {
    if (frames[j] == XCB_WINDOW_NONE) continue;
    const std::ptrdiff_t i = rootChildAt(frames[j]);
    if (i >= 0 && listed[static_cast<std::size_t>(i)] == XCB_WINDOW_NONE) {
      listed[static_cast<std::size_t>(i)] = clients[j];
    }
  }
  return !asked.empty();
}

bool WindowEnumerator::SearchClients(const XConnection& x, TopLevelCache& cache,
                                     const std::vector<xcb_window_t>& rootChildren,
                                     std::vector<xcb_window_t>& listed, std::vector<bool>& gone) {
  xcb_connection_t* c = x.Get();
  const xcb_atom_t wmState = x.Atoms().wmState;
  struct Search {
    std::size_t index;
    std::vector<xcb_window_t> frontier;  // one level of descendants, bottom first
    std::vector<xcb_window_t> restsOn;   // every window looked at so far
  };
  std::vector<Search> searches;
  std::vector<xcb_get_property_cookie_t> stateCookies;
  std::vector<xcb_query_tree_cookie_t> treeCookies;
  for (std::size_t i = 0; i < rootChildren.size(); ++i) {
    if (listed[i] != XCB_WINDOW_NONE) continue;
    if (const xcb_window_t known = cache.FoundIn(rootChildren[i]); known != XCB_WINDOW_NONE) {
      listed[i] = known;
      cache.CarrySearch(rootChildren[i]);
      continue;
    }
    cache.SelectForSearch(rootChildren[i]);
    searches.push_back({i, {}, {rootChildren[i]}});
    stateCookies.push_back(AskHasProperty(c, rootChildren[i], wmState));
    treeCookies.push_back(xcb_query_tree(c, rootChildren[i]));
  }
  const bool asked = !searches.empty();
  const auto found = [&](const Search& search, xcb_window_t client) {
    listed[search.index] = client;
    cache.KeepSearch(rootChildren[search.index], client, search.restsOn);
  };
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
        found(searches[k], rootChildren[i]);
      } else {
        searches[k].frontier = std::move(tree.children);
        withChildren.push_back(std::move(searches[k]));
      }
    }
    searches = std::move(withChildren);
  }

  for (int depth = 0; !searches.empty(); ++depth) {
    // Each level: WM_STATE and children of every window of every frontier, in one round.
    std::vector<xcb_get_property_cookie_t> levelStates;
    std::vector<xcb_query_tree_cookie_t> childCookies;
    for (Search& search : searches) {
      for (xcb_window_t w : search.frontier) {
        cache.SelectForSearch(w);
        search.restsOn.push_back(w);
        levelStates.push_back(AskHasProperty(c, w, wmState));
        childCookies.push_back(xcb_query_tree(c, w));
      }
    }
    std::vector<Search> deeper;
    std::size_t k = 0;
    for (Search& search : searches) {
      xcb_window_t client = XCB_WINDOW_NONE;
      std::vector<xcb_window_t> next;
      bool complete = true;
      for (xcb_window_t w : search.frontier) {
        const int hasState = ReceiveHasProperty(c, levelStates[k]);
        Tree tree = ReceiveTree(c, childCookies[k]);
        ++k;
        // A window gone meanwhile has told its parent, which drops this answer at once; it is
        // not kept in the first place.
        if (hasState < 0 || tree.gone) complete = false;
        if (hasState > 0) client = w;  // the last one found is the topmost of its level
        next.insert(next.end(), tree.children.begin(), tree.children.end());
      }
      if (client != XCB_WINDOW_NONE) {
        if (complete) {
          found(search, client);
        } else {
          listed[search.index] = client;
        }
      } else if (next.empty() || depth + 1 >= kMaxSearchDepth) {
        if (complete) {
          found(search, rootChildren[search.index]);
        } else {
          listed[search.index] = rootChildren[search.index];
        }
      } else {
        search.frontier = std::move(next);
        deeper.push_back(std::move(search));
      }
    }
    searches = std::move(deeper);
  }
  return asked;
}
