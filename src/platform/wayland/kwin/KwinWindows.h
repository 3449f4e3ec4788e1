#pragma once
// Every window KWin knows, as it announces them through its Plasma window management protocol
// (org_kde_plasma_window_management), over a connection of the program's own: titles, app ids,
// process ids, frame geometry and states. Each window gets a 32-bit handle the first time it is
// seen; handles are never reused while the program runs. KWin grants the protocol only to the
// clients its desktop files name.
//
// The protocol is bound at version 10, the newest without a stacking order event: KWin sends that
// order as one message (4 bytes a window from version 11, a uuid of about 39 bytes a window from
// 12), and drops a client it cannot send it to, at about 1020 or 105 windows. The stacking order,
// and with it each window's uuid, comes from KWin's scripting instead (KwinScripting), and is
// matched to the protocol's windows here.

#include <wayland-client.h>

#include <cstdint>
#include <deque>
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
    // KWin's id of the window, known once a stacking order has told it apart from every other:
    // empty until then, and for a window that shares process, title and frame with another.
    std::string uuid;
    std::string title;
    std::string appId;
    std::uint32_t pid = 0;
    std::uint32_t state = 0;  // the protocol's state flags
    std::optional<RECT> frame;
    bool Active() const { return (state & 0x1) != 0; }
    bool Minimized() const { return (state & 0x2) != 0; }
  };

  // A window as KWin's scripting tells it: uuid, process id, caption and frame.
  struct Stacked {
    std::string uuid;
    std::uint32_t pid = 0;
    std::string title;
    RECT frame{0, 0, 0, 0};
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
  // has failed or KWin did not answer in time (WlConnection::Roundtrip).
  bool Roundtrip();
  // Whether the last Roundtrip gave up on a compositor that did not answer in time (the connection
  // may still work).
  bool TimedOut() const { return timedOut_; }
  // Handles what has arrived, without waiting; false when the connection has failed.
  bool DispatchArrived();

  // Takes KWin's stacking order, bottom first: each window not matched yet is matched to the row
  // of the same process, title and frame (the same process and title where the frame has changed
  // meanwhile), and keeps that row's uuid from then on.
  void SetStacking(const std::vector<Stacked>& order);
  // Handles of the windows announced and not unmapped, top of the last stacking order taken
  // first; those it does not hold come first, the newest first.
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
  static void StackingOrderChanged(void*, org_kde_plasma_window_management*, wl_array*);
  static void StackingOrderUuidChanged(void*, org_kde_plasma_window_management*, const char*);
  static void WindowWithUuid(void* data, org_kde_plasma_window_management*, std::uint32_t,
                             const char* uuid);
  void Announce(org_kde_plasma_window_management* manager, std::uint32_t id, const char* uuid);
  void Unmapped(HWND window);
  // Asks for the windows waiting, as far as the places in flight allow.
  void RequestMore();
  Entry* OpenEntry(HWND window) const;
  bool AllAnnounced() const;

  WlPtr<wl_display> display_{nullptr, nullptr};
  WlPtr<wl_registry> registry_{nullptr, nullptr};
  WlPtr<org_kde_plasma_window_management> manager_{nullptr, nullptr};
  bool kwinGlobals_ = false;
  std::map<HWND, std::unique_ptr<Entry>> entries_;
  std::vector<HWND> stacked_;  // as of the last stacking order, bottom first
  HWND lastHandle_ = 0;
  bool timedOut_ = false;
  // Windows announced and not asked for yet, oldest first; those asked for and not complete.
  std::deque<HWND> waiting_;
  int inFlight_ = 0;
};
