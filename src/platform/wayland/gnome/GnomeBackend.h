#pragma once
// The window services on GNOME's Wayland session, through Quandrel's own GNOME Shell extension
// (GnomeWindows): every window the shell has, XWayland ones included, in its real stacking order,
// owners from the process ids it gives, Show, Minimize and an exact Move.

#include <memory>

#include "platform/wayland/ListedWindowsBackend.h"
#include "platform/wayland/WlOwnWindow.h"
#include "platform/wayland/gnome/GnomeWindows.h"

class GnomeBackend final : public ListedWindowsBackend<GnomeWindows::Window> {
 public:
  explicit GnomeBackend(std::unique_ptr<GnomeWindows> windows);
  ~GnomeBackend() override;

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

  // Every answer comes with its call: nothing arrives between calls.
  int EventDescriptor() override { return -1; }
  bool ReadEvents() override { return false; }

 private:
  // The window a command is about, after one call that reads the list anew; nullptr when it has
  // gone.
  bool Arrive() override;
  const GnomeWindows::Window* Listed(HWND window) const override;
  const GnomeWindows::Window* Current(HWND window) override;

  std::unique_ptr<GnomeWindows> windows_;
  WlOwnWindow own_;
};
