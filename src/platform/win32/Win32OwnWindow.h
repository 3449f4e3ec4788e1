#pragma once

#include "platform/OwnWindow.h"

// The program's own window on Windows: the system keeps its placement record, its frame and its
// states, and tells them on asking; the toolkit hears of every change through its messages, so
// no events are watched here.
class Win32OwnWindow : public OwnWindow {
 public:
  bool TellsPosition() const override { return true; }
  FrameExtents RequestFrameExtents(HWND window, int timeoutMs, bool* known) override;
  std::optional<FrameExtents> ReadFrameExtents(HWND window) override;
  State ReadState(HWND window) override;
  std::optional<RECT> ClientRect(HWND window) override;
  RECT WorkArea() override;
  std::optional<POINT> ScreenSize() override;
  std::vector<RECT> MonitorRects() override;
  bool MoveOuter(HWND window, const RECT& outer) override;
  void ResizeClient(HWND window, int width, int height) override;
  bool PostMinimize(HWND window) override;
  bool ReadPlacement(HWND window, WINDOWPLACEMENT& placement) override;
  bool WritePlacement(HWND window, const WINDOWPLACEMENT& placement) override;
};
