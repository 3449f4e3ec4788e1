#pragma once
// Finds the desktop's top-level windows: the children of the root, each framed one replaced by the
// client inside its frame (the window that carries WM_STATE). Every step asks about all windows
// at once, so the cost is a handful of round trips whatever the number of windows; what an
// earlier listing learnt of the frames and clients is asked again only where it may have changed
// (TopLevelCache).

#include <xcb/xcb.h>

#include <vector>

class TopLevelCache;
class XConnection;

class WindowEnumerator {
 public:
  // Top of the stacking order first; empty when the server cannot be asked.
  static std::vector<xcb_window_t> TopLevels(const XConnection& x, TopLevelCache& cache);

 private:
  // The deepest level of a root child that is searched for a client window.
  static constexpr int kMaxSearchDepth = 6;

  struct Tree {
    xcb_window_t parent = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> children;  // bottom first, as the server lists them
    bool gone = true;
  };

  static Tree ReceiveTree(xcb_connection_t* c, xcb_query_tree_cookie_t cookie);
  static std::vector<xcb_window_t> ReceiveWindows(xcb_connection_t* c,
                                                  xcb_get_property_cookie_t cookie);
  // Whether the window has the property (a zero-length read); nullopt-like -1 when it is gone.
  static int ReceiveHasProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie);

  // For each root child (by index), the client that stands for it, found through the window
  // manager's client list: every client's ancestor that is a root child is its frame. Whether
  // it asked the server anything.
  static bool MatchClientList(const XConnection& x, TopLevelCache& cache,
                              const std::vector<xcb_window_t>& rootChildren,
                              const std::vector<xcb_window_t>& clients,
                              std::vector<xcb_window_t>& listed);
  // For root children still unmatched: the root child itself when it carries WM_STATE, else a
  // level-by-level search for a WM_STATE descendant, all of them at once; a root child without
  // one stands for itself. Root children found gone are marked so. Whether it asked the server
  // anything.
  static bool SearchClients(const XConnection& x, TopLevelCache& cache,
                            const std::vector<xcb_window_t>& rootChildren,
                            std::vector<xcb_window_t>& listed, std::vector<bool>& gone);
};
