#pragma once
// The processes behind a wlroots compositor's XWayland toplevels, from the X windows of the
// compositor's XWayland (the display DISPLAY names): _NET_WM_PID, matched to the toplevel by its
// app id (the window's WM_CLASS class, or its instance) and title. The compositor's own windows
// tell no process; those stay unknown.
//
// The windows are read once per listing, all their properties asked together.

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/wayland/wlroots/OwnerSource.h"

class XwaylandOwners final : public OwnerSource {
 public:
  XwaylandOwners();
  ~XwaylandOwners() override;

  void BeginListing() override { current_ = false; }
  std::uint32_t PidOf(const std::string& appId, const std::string& title) override;

 private:
  // Reads the windows again; connects first after a failed connection.
  void Read();

  struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
  };
  std::unique_ptr<xcb_connection_t, Disconnect> connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t netWmName_ = XCB_ATOM_NONE;
  xcb_atom_t netWmPid_ = XCB_ATOM_NONE;
  xcb_atom_t utf8String_ = XCB_ATOM_NONE;
  // The process per app id and title (0 for windows of several processes).
  std::unordered_map<std::string, std::uint32_t> index_;
  bool current_ = false;
};
