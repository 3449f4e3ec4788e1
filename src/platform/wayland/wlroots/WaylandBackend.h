#pragma once
// The window services on a wlroots desktop: the toplevels the compositor announces through the
// foreign toplevel protocol, acted on through its requests. There is no stacking order (the
// activated toplevel comes first, then the newest), no geometry and no move; process ids, the
// frame and the move come from the compositor's own channel where it has one, chosen with the
// compositor (OwnerSource, CompositorCommands).

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/EventPool.h"
#include "platform/wayland/ListedWindowsBackend.h"
#include "platform/wayland/WlOwnWindow.h"
#include "platform/wayland/wlroots/ChannelToplevels.h"
#include "platform/wayland/wlroots/CompositorCommands.h"
#include "platform/wayland/wlroots/OwnerSource.h"
#include "platform/wayland/wlroots/WlToplevels.h"

class WaylandBackend final : public ListedWindowsBackend<WlToplevels::Toplevel> {
 public:
  // Without a channel of the compositor's, no owner is known and only the protocol's requests
  // are made.
  explicit WaylandBackend(
      std::unique_ptr<WlToplevels> toplevels,
      std::unique_ptr<OwnerSource> owners = std::make_unique<OwnerSource>(),
      std::unique_ptr<CompositorCommands> commands = std::make_unique<CompositorCommands>());
  ~WaylandBackend() override;

  Capabilities Can() const override;

  bool List(const std::function<bool(HWND)>& visit) override;
  bool ExistsAsKnown(HWND window) override;
  Outcome OwnerProcess(HWND window, DWORD& processId) override;
  Outcome Show(HWND window, bool& wasVisible) override;
  Outcome Minimize(HWND window) override;
  // Minimizes through the protocol and waits, for at most a second, for the compositor to tell
  // the toplevel minimized: one that tells nothing of the kind in that time would not.
  Outcome MinimizeConfirmed(HWND window) override;
  Outcome OuterRect(HWND window, RECT& outer) override;
  Outcome Move(HWND window, int left, int top, int width, int height) override;

  std::vector<Facts> Describe(const std::vector<HWND>& windows) override;

  OwnWindow& Own() override { return own_; }

  // The window list's connection and the owner source's, pooled: events of both are taken as
  // they come, so that the compositor never holds a backlog for an idle program.
  int EventDescriptor() override;
  bool ReadEvents() override;

 private:
  // The toplevel a command is about, after one round trip that brings every close announced
  // before the command (or, while the channel's list stands in, after asking the channel again);
  // nullptr when it has closed.
  bool Arrive() override;
  const WlToplevels::Toplevel* Listed(HWND window) const override { return Known(window); }
  const WlToplevels::Toplevel* Current(HWND window) override;
  // The toplevel as last told, by the protocol or by the channel standing in for it.
  const WlToplevels::Toplevel* Known(HWND window) const;
  // The pool watches the connections there are now.
  void WatchConnections();
  // The window list's connection has failed: says why on stderr and, where the compositor still
  // runs, opens another; whether the list works again. Where the compositor has gone the
  // program ends, as on the loss of the X server.
  bool Reconnect();
  // Opens a connection in place of a broken one; whether it works.
  bool Reopen();
  // Why a compositor that still runs dropped the connection, as far as can be told.
  std::string DropCause() const;

  std::unique_ptr<WlToplevels> toplevels_;
  std::unique_ptr<OwnerSource> owners_;
  std::unique_ptr<CompositorCommands> commands_;
  // What the compositor's channel lists while the protocol's list cannot be had.
  ChannelToplevels standIns_;
  EventPool pool_;
  WlOwnWindow own_;
  // Set while a listing runs, so that the owners are not asked to start another per window.
  bool listing_ = false;
  // The break of the running connection has been told; set again when a new one works.
  bool told_ = false;
};
