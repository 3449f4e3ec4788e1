#pragma once
// The window services on a wlroots desktop: the toplevels the compositor announces through the
// foreign toplevel protocol, acted on through its requests. There is no stacking order (the
// activated toplevel comes first, then the newest), no geometry and no move; process ids come
// from sway's IPC where it runs.

#include <memory>
#include <string>
#include <vector>

#include "platform/WindowBackend.h"
#include "platform/wayland/WlToplevels.h"

class QSocketNotifier;
class SwayOwners;

class WaylandBackend final : public WindowBackend {
 public:
  explicit WaylandBackend(std::unique_ptr<WlToplevels> toplevels);
  ~WaylandBackend() override;

  BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) override;
  BOOL IsWindow(HWND window) override;
  int GetWindowTextA(HWND window, char* buffer, int maxCount) override;
  DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) override;
  BOOL ShowWindow(HWND window, int command) override;
  LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL CloseWindow(HWND window) override;
  BOOL GetWindowRect(HWND window, RECT* rect) override;
  BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) override;

  // Watches the events of the selected Wayland backend from the application's loop. Runs when
  // the application object is made (the backend is chosen before), or at once when it exists.
  static void WatchSelected();

  BOOL IsIconic(HWND window) override;
  BOOL IsWindowVisible(HWND window) override;
  int GetSystemMetrics(int index) override;
  BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The toplevel a command is about, after one round trip that brings every close announced
  // before the command; nullptr, with the last error set, when it has closed.
  const WlToplevels::Toplevel* Current(HWND window);
  // Events of the program's connection are taken as they come, so that the compositor never
  // has to hold a backlog for an idle program.
  void Arrived();
  void Watch();
  // The window list's connection has failed: says why on stderr and, where the compositor still
  // runs, opens another; whether the list works again. Where the compositor has gone the
  // program ends, as on the loss of the X server.
  bool Broke();
  // Opens a connection in place of a broken one; whether it works.
  bool Reopen();
  // Why a compositor that still runs dropped the connection, as far as can be told.
  std::string DropCause() const;

  std::unique_ptr<WlToplevels> toplevels_;
  std::unique_ptr<SwayOwners> owners_;
  std::unique_ptr<QSocketNotifier> notifier_;
  // Notifiers of broken connections, kept until no signal of theirs can be running.
  std::vector<std::unique_ptr<QSocketNotifier>> retired_;
  // Set once the application's loop watches the connections.
  bool watched_ = false;
  // Set while a listing runs, so that the owners are not asked to start another per window.
  bool listing_ = false;
  // The break of the running connection has been told; set again when a new one works.
  bool told_ = false;
};
