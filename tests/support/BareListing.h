#pragma once
// The least any client can do to learn what the window list shows: the stacking order of the
// root's children, each frame's client, the titles and the process ids, every request of a round
// sent before the first reply is read, in three rounds. A benchmark's floor for a rebuild.

#include <xcb/xcb.h>

#include <QByteArray>
#include <cstdint>
#include <vector>

class XClient;

class BareListing {
 public:
  struct Window {
    xcb_window_t id = XCB_WINDOW_NONE;
    QByteArray title;
    std::uint32_t pid = 0;
  };
  // Top of the stacking order first; empty when the server cannot be asked.
  static std::vector<Window> List(XClient& x);
  // Less still, for windows known beforehand (a listing's): the root's children and the client
  // list, then one title for each of the windows, in two rounds. A rebuild asks at least that
  // much; the floor of a rebuild whose frames and clients were known before.
  static std::vector<Window> OneTitleEach(XClient& x, const std::vector<xcb_window_t>& windows);
};
