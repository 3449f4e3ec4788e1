#pragma once
// The window services on KDE Plasma's Wayland session: every window KWin knows, XWayland ones
// included, through its Plasma window management protocol, in KWin's real stacking order as its
// scripting tells it at each rebuild; owners from the process ids it gives; Show and Minimize
// through the protocol's state requests and an exact Move through KWin's scripting
// (KwinScripting).

#include <memory>

#include "platform/linux/EventPool.h"
#include "platform/wayland/ListedWindowsBackend.h"
#include "platform/wayland/WlOwnWindow.h"
#include "platform/wayland/kwin/KwinScripting.h"
#include "platform/wayland/kwin/KwinWindows.h"

class KwinBackend final : public ListedWindowsBackend<KwinWindows::Window> {
 public:
  explicit KwinBackend(std::unique_ptr<KwinWindows> windows);
  ~KwinBackend() override;

  Capabilities Can() const override;

  bool List(const std::function<bool(HWND)>& visit) override;
  Outcome Show(HWND window, bool& wasVisible) override;
  Outcome Minimize(HWND window) override;
  Outcome OuterRect(HWND window, RECT& outer) override;
  Outcome Move(HWND window, int left, int top, int width, int height) override;
  std::vector<Facts> Describe(const std::vector<HWND>& windows) override;
  // The compositor's outputs (WlOutputs), each a whole work area, the first for the work area.
  bool Screens(RECT& workArea, std::vector<RECT>& monitors) override;

  OwnWindow& Own() override { return own_; }

  int EventDescriptor() override;
  bool ReadEvents() override;

 private:
  // The window a command is about, after one round trip that brings every change announced
  // before the command; nullptr when it has gone.
  bool Arrive() override;
  const KwinWindows::Window* Listed(HWND window) const override;
  const KwinWindows::Window* Current(HWND window) override;
  // The connection failed: where KWin still runs another is opened, where it has gone the
  // program ends, as on the loss of the X server.
  bool Reconnect();

  std::unique_ptr<KwinWindows> windows_;
  KwinScripting scripting_;
  EventPool pool_;
  WlOwnWindow own_;
  // The stacking order's failure has been told; set again when it comes back.
  bool stackingTold_ = false;
};
