#pragma once
// The desktop's toplevels as the compositor announces them through the wlroots foreign toplevel
// protocol, over a connection of the program's own. Each toplevel gets a 32-bit handle the first
// time it is seen; handles are never reused while the program runs.

#include <wayland-client.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WinApi.h"
#include "platform/wayland/WlProxy.h"

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

class WlToplevels {
 public:
  // What a toplevel has announced, as of its last done event.
  struct Toplevel {
    std::string title;
    std::string appId;
    bool activated = false;
    bool minimized = false;
    bool maximized = false;
    // The compositor's own id of it, where its own channel listed it in the protocol's place;
    // 0 for a toplevel the protocol announced.
    std::int64_t channelId = 0;
  };

  // Connects to the compositor WAYLAND_DISPLAY names; nullptr when it cannot be reached or does
  // not offer the protocol. A connection the compositor drops while the toplevels are announced
  // comes back Broken(). Handles are given from after lastHandle, so that those of an earlier
  // connection are not reused.
  static std::unique_ptr<WlToplevels> Open(HWND lastHandle = 0);
  ~WlToplevels();
  WlToplevels(const WlToplevels&) = delete;
  WlToplevels& operator=(const WlToplevels&) = delete;

  // Whether the connection still works.
  bool Broken() const;
  // The protocol error the compositor ended the connection with: its code, and the interface
  // and id of the object it was about; none when the connection ended otherwise.
  struct ProtocolError {
    std::uint32_t code = 0;
    std::string interface;
    std::uint32_t id = 0;
  };
  std::optional<ProtocolError> EndedWith() const;
  HWND LastHandle() const { return lastHandle_; }
  int FileDescriptor() const;
  // Waits until the compositor has answered everything asked so far, handling what it sent
  // meanwhile; false when the connection has failed or the compositor did not answer in time
  // (WlConnection::Roundtrip), which Broken() tells apart.
  bool Roundtrip();
  // Handles what has arrived, without waiting; false when the connection has failed.
  bool DispatchArrived();

  // Handles of the toplevels announced and not closed: activated ones first, then the newest.
  std::vector<HWND> Handles() const;
  // nullptr when the handle names no open toplevel.
  const Toplevel* Find(HWND window) const;

  // Requests; false when the handle names no open toplevel. They are sent at once.
  bool Activate(HWND window);
  bool Minimize(HWND window);

 private:
  struct Entry;
  WlToplevels() = default;
  static void Announced(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                        zwlr_foreign_toplevel_handle_v1* handle);
  static void Finished(void* data, zwlr_foreign_toplevel_manager_v1* manager);
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemoved(void* data, wl_registry* registry, std::uint32_t name);
  void Closed(HWND window);
  Entry* OpenEntry(HWND window) const;
  void Flush();

  WlPtr<wl_display> display_{nullptr, nullptr};
  WlPtr<wl_registry> registry_{nullptr, nullptr};
  WlPtr<zwlr_foreign_toplevel_manager_v1> manager_{nullptr, nullptr};
  WlPtr<wl_seat> seat_{nullptr, nullptr};
  std::map<HWND, std::unique_ptr<Entry>> entries_;
  HWND lastHandle_ = 0;
};
