#pragma once
// The program's own top-level window under a Wayland session, as the toolkit knows it: a Wayland
// client hears its window's size and states from the compositor through the toolkit, but never
// where the window is, and cannot move it. The screen is the toolkit's primary one; no frame is
// known, and no monitors.

#include "platform/OwnWindow.h"

class QWindow;

class WlOwnWindow final : public OwnWindow {
 public:
  bool TellsPosition() const override { return false; }
  bool LogicalLimits() const override { return true; }
  // The window whose ratio the screen's pixels are counted in.
  void Watch(HWND window) override { watched_ = window; }
  State ReadState(HWND window) override;
  // Where the toolkit assumes the window is, in the screen's pixels.
  std::optional<RECT> ClientRect(HWND window) override;
  // The primary screen, in device pixels as ScreenSize.
  RECT WorkArea() override;
  // The primary screen in device pixels at the watched window's ratio, the one its rectangles
  // are in: at a fractional scale the screen's own ratio is the whole one above it.
  std::optional<POINT> ScreenSize() override;
  // Through the toolkit; where the window stands is the compositor's.
  void ResizeClient(HWND window, int width, int height) override;
  // The toolkit asks the compositor, which minimizes the window once it has mapped it.
  bool PostMinimize(HWND window) override;

 private:
  // The created top-level window whose native id gives this handle; nullptr when none does.
  static QWindow* Find(HWND window);

  HWND watched_ = 0;
};
