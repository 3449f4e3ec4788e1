#pragma once
// The program's own connection to the X server named by $DISPLAY, separate from the toolkit's,
// opened on first use and kept for the life of the process.

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/x11/XAtoms.h"
#include "platform/x11/XEventObserver.h"

class XConnection {
 public:
  // The connection, or nullptr when no X server can be reached (then every window service fails
  // as if the window did not exist).
  static XConnection* Instance();
  // Why Instance() reached no server: the xcb connection error (XCB_CONN_CLOSED_...); 0 when it
  // did, or has not been asked yet.
  static int InstanceError();
  // A connection of the caller's own, with an event stream of its own; nullptr when no X server
  // can be reached, with the xcb connection error in *error when given.
  static std::unique_ptr<XConnection> Open(int* error = nullptr);

  xcb_connection_t* Get() const { return connection_; }
  xcb_window_t Root() const { return root_; }
  const XAtoms& Atoms() const { return atoms_; }
  // Whether the X-Resource extension can name a window's local client process.
  bool HasXRes() const { return hasXRes_; }
  // The Sync counter of the server's clock (ServerTime); 0 when the server has none. Looked up
  // on first need (one round trip, once): only the window commands stamp requests with it, and
  // a connection that never does, such as the placement's, pays nothing for it at start-up.
  std::uint32_t ServerClock() const;
  bool Broken() const;

  // Takes what arrived unasked (error events of unchecked requests about windows that vanished
  // meanwhile, events a watch selected), shows it to the observer, if any, and discards
  // it. Never blocks. readSocket false takes only what xcb has already read (no system call).
  void DrainEvents(bool readSocket = true) const;
  // The services run on one thread at a time (the user interface's). Answers the observer this
  // one replaces, for it to be restored (nested enumerations).
  XEventObserver* SetEventObserver(XEventObserver* observer) const;

  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  ~XConnection();

 private:
  XConnection(xcb_connection_t* connection, int screenNumber);

  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  XAtoms atoms_;
  bool hasXRes_ = false;
  mutable std::optional<std::uint32_t> serverClock_;
  mutable XEventObserver* observer_ = nullptr;
};
