#pragma once
// The program's own top-level window on X11, over a connection to the X server of its own: the
// frame the window manager draws around it, its ICCCM and EWMH states, the work area and the
// screen size. Separate from the toolkit's connection and from the window services' one, so that
// the events it asks for (property changes of the program's window) arrive here and nowhere else.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/OwnWindow.h"

class XConnection;

class XOwnWindow final : public OwnWindow {
 public:
  // The connection, or nullptr when no X server can be reached.
  static XOwnWindow* Instance();

  ~XOwnWindow() override;

  bool TellsPosition() const override { return true; }
  int EventDescriptor() const override;
  void Watch(HWND window) override;
  // Also carries out posted minimizes whose window is now managed.
  Changes ProcessEvents(bool readSocket = true) override;

  // Asks the window manager (_NET_REQUEST_FRAME_EXTENTS) before the window is mapped. Without a
  // window manager there is no frame.
  FrameExtents RequestFrameExtents(HWND window, int timeoutMs, bool* known) override;
  // _NET_FRAME_EXTENTS as the window carries it now.
  std::optional<FrameExtents> ReadFrameExtents(HWND window) override;
  State ReadState(HWND window) override;
  std::optional<RECT> ClientRect(HWND window) override;
  // _NET_WORKAREA of the current desktop; the whole root window without one.
  RECT WorkArea() override;
  // The root window's size.
  std::optional<POINT> ScreenSize() override;
  // The monitors (Monitors), the primary first; at least the root window.
  std::vector<RECT> MonitorRects() override;
  // A ConfigureNotify (the window manager's synthetic ones included) after the first map.
  bool ConfiguredSinceFirstMap(HWND window) const override {
    return configuredSinceMap_.count(window) != 0;
  }
  // As WindowGeometry::MoveOuter does.
  bool MoveOuter(HWND window, const RECT& outer) override;
  void ResizeClient(HWND window, int width, int height) override;
  bool PostMinimize(HWND window) override;

 private:
  explicit XOwnWindow(std::unique_ptr<XConnection> x);
  void HandleEvent(const void* event, Changes* changes);  // an xcb event
  // Whether the window manager that announced itself (_NET_SUPPORTING_WM_CHECK) still runs.
  bool WindowManagerRuns(std::optional<std::uint32_t> check);

  std::unique_ptr<XConnection> x_;
  std::set<HWND> watched_;
  std::set<HWND> pendingMinimize_;
  std::set<HWND> mappedOnce_;
  std::set<HWND> configuredSinceMap_;
};
