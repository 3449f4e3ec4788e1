#pragma once
// The window services on a wlroots desktop: the toplevels the compositor announces through the
// foreign toplevel protocol, acted on through its requests. There is no stacking order (the
// activated toplevel comes first, then the newest), no geometry and no move; process ids come
// from sway's IPC where it runs.

#include <memory>
#include <string>

#include "platform/EventPool.h"
#include "platform/WindowBackend.h"
#include "platform/wayland/WlOwnWindow.h"
#include "platform/wayland/WlToplevels.h"

class SwayOwners;

class WaylandBackend final : public WindowBackend {
 public:
  explicit WaylandBackend(std::unique_ptr<WlToplevels> toplevels);
  ~WaylandBackend() override;

  Capabilities Can() const override;

  bool List(const std::function<bool(HWND)>& visit) override;
  bool Exists(HWND window) override;
  Outcome Check(HWND window) override;
  Outcome Title(HWND window, std::size_t maxBytes, std::string& title) override;
  Outcome OwnerProcess(HWND window, DWORD& processId) override;
  Outcome Show(HWND window, bool& wasVisible) override;
  Outcome Hide(HWND window, bool& wasVisible) override;
  Outcome Minimize(HWND window) override;
  Outcome OuterRect(HWND window, RECT& outer) override;
  Outcome Move(HWND window, int left, int top, int width, int height) override;
  std::vector<Facts> Describe(const std::vector<HWND>& windows) override;

  OwnWindow& Own() override { return own_; }

  // The window list's connection and sway's IPC connection, pooled: events of both are taken as
  // they come, so that the compositor never holds a backlog for an idle program.
  int EventDescriptor() override;
  bool ReadEvents() override;

 private:
  // The toplevel a command is about, after one round trip that brings every close announced
  // before the command; nullptr when it has closed.
  const WlToplevels::Toplevel* Current(HWND window);
  // The pool watches the connections there are now.
  void WatchConnections();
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
  EventPool pool_;
  WlOwnWindow own_;
  // Set while a listing runs, so that the owners are not asked to start another per window.
  bool listing_ = false;
  // The break of the running connection has been told; set again when a new one works.
  bool told_ = false;
  // sway, whose IPC answered at the start, has no minimized state: it takes the protocol's
  // request to minimize and does nothing.
  bool minimizes_ = true;
};
