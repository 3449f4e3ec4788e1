#pragma once
// The program's connection to the X server for the placement of its own top-level window: the
// frame the window manager draws around it, its ICCCM and EWMH states, the work area and the
// screen size. Separate from the toolkit's connection and from the window services' one, so that
// the events it asks for (property changes of the program's window) arrive here and nowhere else.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/FrameExtents.h"
#include "platform/WindowPlacement.h"

class XConnection;

class XPlacement {
 public:
  // A window as its placement sees it, in the platform's terms rather than the protocols'.
  struct WindowState {
    bool exists = false;
    bool managedNormal = false;  // its window manager manages it, neither minimized nor withdrawn
    bool iconic = false;         // its window manager has minimized it
    // On the screen in its normal state: managed so, or mapped where no manager keeps a state.
    bool shown = false;
    // Mapped, or minimized by its window manager (which unmaps what it minimizes).
    bool visible = false;
    bool maximized = false;  // both ways at once
  };

  // The connection, or nullptr when no X server can be reached.
  static XPlacement* Instance();

  XPlacement(const XPlacement&) = delete;
  XPlacement& operator=(const XPlacement&) = delete;
  ~XPlacement();

  // For a socket notifier of the caller's event loop: readable when events arrived.
  int FileDescriptor() const;
  // Asks for the property changes of the window (its frame extents, its states).
  void Watch(HWND window);
  // What changed on watched windows in the events handled.
  struct Changes {
    bool extents = false;  // _NET_FRAME_EXTENTS
    bool state = false;    // _NET_WM_STATE
    bool mapped = false;   // first mapped: its window manager has placed it
  };
  // Handles every event that arrived without blocking: carries out posted minimizes whose
  // window is now managed. Events that came in with the replies of earlier requests count too,
  // so a call right after a read tells whether the window changed while it was read.
  // With readSocket false, only the events already read in with replies are handled: no system
  // call, cheap enough before every wait of the event loop.
  Changes ProcessEvents(bool readSocket = true);

  // The frame the window manager will draw around the window, asked for before the window is
  // mapped (_NET_REQUEST_FRAME_EXTENTS) and awaited for at most timeoutMs. *known is false when
  // the window manager gave no answer in time; then the extents are 0 until they arrive. Without
  // a window manager there is no frame.
  FrameExtents RequestFrameExtents(HWND window, int timeoutMs, bool* known);
  // _NET_FRAME_EXTENTS as the window carries it now; nullopt when it carries none.
  std::optional<FrameExtents> ReadFrameExtents(HWND window);

  WindowState ReadState(HWND window);
  // The window's area in root coordinates (without frame); nullopt when it is gone.
  std::optional<RECT> ClientRect(HWND window);
  // The current desktop's work area (_NET_WORKAREA) in root coordinates; the whole root window
  // without one.
  RECT WorkArea();
  // The root window's size in pixels.
  std::optional<POINT> ScreenSize();
  // The monitors in root coordinates (Monitors), the primary first; at least the root window.
  std::vector<RECT> MonitorRects();

  // Whether the window was moved or sized (a ConfigureNotify, the window manager's synthetic ones
  // included) after it was first mapped, in the events handled so far.
  bool ConfiguredSinceFirstMap(HWND window) const { return configuredSinceMap_.count(window) != 0; }
  // Moves the window's outer rectangle (root coordinates) as WindowGeometry::MoveOuter does.
  bool MoveOuter(HWND window, const RECT& outer);
  // Asks for the window's size alone (pixels, without frame): where it stands is left as it is by
  // then, whoever moved it last.
  void ResizeClient(HWND window, int width, int height);

  // Iconifies the window at once when it is managed, otherwise as soon as it is.
  bool PostMinimize(HWND window);

 private:
  explicit XPlacement(std::unique_ptr<XConnection> x);
  void HandleEvent(const void* event, Changes* changes);  // an xcb event
  // Whether the window manager that announced itself (_NET_SUPPORTING_WM_CHECK) still runs.
  bool WindowManagerRuns(std::optional<std::uint32_t> check);

  std::unique_ptr<XConnection> x_;
  std::set<HWND> watched_;
  std::set<HWND> pendingMinimize_;
  std::set<HWND> mappedOnce_;
  std::set<HWND> configuredSinceMap_;
};
