#pragma once
// Every window KWin knows, as it announces them through its Plasma window management protocol
// (org_kde_plasma_window_management), over a connection of the program's own: titles, app ids,
// process ids, frame geometry, states, and the real stacking order. Each window gets a 32-bit
// handle the first time it is seen; handles are never reused while the program runs. KWin grants
// the protocol only to the clients its desktop files name.

#include <wayland-client.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WinApi.h"
#include "platform/wayland/WlProxy.h"

struct org_kde_plasma_window_management;
struct org_kde_plasma_window;

class KwinWindows {
 public:
  // What a window has announced.
  struct Window {
    std::string uuid;
    std::string title;
    std::string appId;
    std::uint32_t pid = 0;
    std::uint32_t state = 0;  // the protocol's state flags
    std::optional<RECT> frame;
    bool Active() const { return (state & 0x1) != 0; }
    bool Minimized() const { return (state & 0x2) != 0; }
  };

  // What a connection found when it asked for the protocol.
  enum class Offer { kGranted, kRefused, kNotKwin };
  // Connects to the compositor WAYLAND_DISPLAY names; nullptr when it cannot be reached or does
  // not grant the protocol (offer tells which), or drops the connection while the windows are
  // announced. Handles are given from after lastHandle.
  static std::unique_ptr<KwinWindows> Open(HWND lastHandle = 0, Offer* offer = nullptr);
  ~KwinWindows();
  KwinWindows(const KwinWindows&) = delete;
  KwinWindows& operator=(const KwinWindows&) = delete;

  bool Broken() const;
  HWND LastHandle() const { return lastHandle_; }
  int FileDescriptor() const;
  // Waits until the compositor has answered everything asked so far; false when the connection
  // has failed.
  bool Roundtrip();
  // Handles what has arrived, without waiting; false when the connection has failed.
  bool DispatchArrived();

  // Handles of the windows announced and not unmapped, top of the stacking order first.
  std::vector<HWND> Handles() const;
  // nullptr when the handle names no open window.
  const Window* Find(HWND window) const;

  // set_state: the flags named in mask take the values in state. Sent at once; false when the
  // handle names no open window.
  bool SetState(HWND window, std::uint32_t mask, std::uint32_t state);

 private:
  struct Entry;
  KwinWindows() = default;
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemoved(void* data, wl_registry* registry, std::uint32_t name);
  static void ShowDesktopChanged(void* data, org_kde_plasma_window_management*, std::uint32_t);
  static void WindowAnnounced(void* data, org_kde_plasma_window_management*, std::uint32_t);
  static void StackingOrderChanged(void* data, org_kde_plasma_window_management*, wl_array*);
  static void StackingOrderUuidChanged(void* data, org_kde_plasma_window_management*,
                                       const char* uuids);
  static void WindowWithUuid(void* data, org_kde_plasma_window_management* manager,
                             std::uint32_t id, const char* uuid);
  void Unmapped(HWND window);
  Entry* OpenEntry(HWND window) const;
  bool AllAnnounced() const;

  WlPtr<wl_display> display_{nullptr, nullptr};
  WlPtr<wl_registry> registry_{nullptr, nullptr};
  WlPtr<org_kde_plasma_window_management> manager_{nullptr, nullptr};
  bool kwinGlobals_ = false;
  std::map<HWND, std::unique_ptr<Entry>> entries_;
  std::vector<std::string> stacking_;  // bottom first
  HWND lastHandle_ = 0;
};
