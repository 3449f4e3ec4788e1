#pragma once
// A test-side connection to an X server of its own, apart from the program's and the toolkit's:
// the one place the tests' X clients (the probe, the private display, the helper's raw windows)
// connect, find the screen, name atoms, read properties through the platform's reply types and
// ask the window manager for something. Window ids are X ids.

#include <xcb/xcb.h>

#include <QByteArray>
#include <QHash>
#include <QRect>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/FrameExtents.h"
#include "platform/x11/IcccmState.h"

class XClient {
 public:
  // The display named, or $DISPLAY for nullptr.
  explicit XClient(const char* display = nullptr);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool Connected() const;
  xcb_connection_t* Get() const { return connection_; }
  const xcb_screen_t* Screen() const { return screen_; }
  xcb_window_t Root() const {
    return screen_ != nullptr ? screen_->root : xcb_window_t{XCB_WINDOW_NONE};
  }

  // Interned once per name; XCB_ATOM_NONE when the server cannot be asked.
  xcb_atom_t Atom(const char* name);
  // At most `longs` values of a 32-bit property; empty when it is unset, of another format or
  // type, or the window is gone.
  std::vector<std::uint32_t> Values32(xcb_window_t window, const char* property, xcb_atom_t type,
                                      std::uint32_t longs = 1024);
  // At most `longs` 32-bit units of an 8-bit property's bytes; empty as above.
  QByteArray Bytes(xcb_window_t window, const char* property, xcb_atom_t type,
                   std::uint32_t longs = 1u << 16);

  // WM_STATE; nullopt when the window has none (or is gone).
  std::optional<IcccmState> WmState(xcb_window_t window);
  // _NET_FRAME_EXTENTS; nullopt when not set.
  std::optional<FrameExtents> Extents(xcb_window_t window);
  // The window's own area (inside its border) in root coordinates.
  std::optional<QRect> RootGeometry(xcb_window_t window);

  // A client message about the window to the window manager, sent to the root as a checked
  // request: false when the server refused it.
  bool SendToRoot(xcb_window_t window, const char* type, const std::array<std::uint32_t, 5>& data);
  // Asks the window manager to activate the window as a pager or taskbar does (_NET_ACTIVE_WINDOW
  // from source 2): a manager that keeps a new window from taking the focus by itself still
  // follows the user's choice. Stamped with the server's time, as a pager stamps it with the
  // click that chose the window: metacity and mutter take a request stamped 0 with a time of
  // their own, read after it, and then ignore a real request sent right after it as older.
  // False when the window does not exist or a request on the way failed.
  bool RequestActive(xcb_window_t window);
  // Whether the window is the manager's active one (_NET_ACTIVE_WINDOW) or holds the input focus
  // itself; a manager may leave the root's property unset while it does move the focus.
  bool Active(xcb_window_t window);
  // Whether the window itself holds the input focus.
  bool HoldsInputFocus(xcb_window_t window);
  // A round trip: everything sent before has been handled once it returns; false when the
  // connection has failed.
  bool Sync();
  // The first X error that came while this client waited for an event of its own (an answer to
  // an earlier request that had none), and forgets it; nullopt when none came. Such an error is
  // kept, not dropped with the other events, so that a failed request is not taken for a done one.
  std::optional<xcb_generic_error_t> TakeError();

 private:
  // The server's time now, as a property change on a window of this client's own stamps it;
  // nullopt when the server refused the change or does not answer.
  std::optional<xcb_timestamp_t> ServerTime();
  void Keep(const xcb_generic_error_t& error);

  xcb_connection_t* connection_ = nullptr;
  const xcb_screen_t* screen_ = nullptr;
  QHash<QByteArray, xcb_atom_t> atoms_;
  xcb_window_t clock_ = XCB_WINDOW_NONE;  // the window for ServerTime()
  std::optional<xcb_generic_error_t> error_;
};
