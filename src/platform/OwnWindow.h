#pragma once
// The program's own top-level window as its desktop sees it: its state, client rectangle and
// frame, the work area and the monitors, where it is placed and sized, and what changed. Each
// backend has one (WindowBackend::Own); this base knows nothing and does nothing, which is what
// a desktop that cannot be asked gives.

#include <optional>
#include <vector>

#include "platform/FrameExtents.h"
#include "platform/WinApi.h"
#include "platform/WindowPlacement.h"

class OwnWindow {
 public:
  // A window as its placement sees it, in the platform's terms rather than the protocols'.
  struct State {
    bool exists = false;
    bool managedNormal = false;  // its window manager manages it, neither minimized nor withdrawn
    bool iconic = false;         // its window manager has minimized it
    // On the screen in its normal state: managed so, or mapped where no manager keeps a state.
    bool shown = false;
    // Mapped, or minimized by its window manager (which unmaps what it minimizes).
    bool visible = false;
    bool maximized = false;  // both ways at once
  };

  // What changed on watched windows in the events handled.
  struct Changes {
    bool extents = false;     // the frame extents
    bool state = false;       // the maximized state
    bool mapped = false;      // first mapped: its window manager has placed it
    bool configured = false;  // moved or sized since its first map, by anyone
  };

  OwnWindow() = default;
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;
  virtual ~OwnWindow() = default;

  // Whether the desktop tells a client where its window is. Where it does not (Wayland), the
  // client rectangle's position is only what the toolkit assumes.
  virtual bool TellsPosition() const { return false; }

  // Whether the desktop holds the window to its size limits in the toolkit's logical pixels, as
  // a Wayland compositor does, rather than in the screen's, as an X window manager does.
  virtual bool LogicalLimits() const { return false; }

  // For a socket notifier of the caller's event loop: readable when events arrived; -1 when
  // none come.
  virtual int EventDescriptor() const { return -1; }
  // Asks to hear of the window's changes (its frame, its states).
  virtual void Watch(HWND /*window*/) {}
  // Handles every event that arrived without blocking. Events that came in with the replies of
  // earlier requests count too, so a call right after a read tells whether the window changed
  // while it was read. With readSocket false, only the events already read in with replies are
  // handled: no system call, cheap enough before every wait of the event loop.
  virtual Changes ProcessEvents(bool /*readSocket*/ = true) { return {}; }

  // The frame the desktop will draw around the window, asked for before the window is shown
  // and awaited for at most timeoutMs. *known is false when no answer came in time; then the
  // extents are 0 until they arrive.
  virtual FrameExtents RequestFrameExtents(HWND /*window*/, int /*timeoutMs*/, bool* known) {
    *known = false;
    return {};
  }
  // The frame extents the window carries now; nullopt when it carries none.
  virtual std::optional<FrameExtents> ReadFrameExtents(HWND /*window*/) { return std::nullopt; }
  virtual State ReadState(HWND /*window*/) { return {}; }
  // The window's area in screen coordinates (without frame); nullopt when it is gone.
  virtual std::optional<RECT> ClientRect(HWND /*window*/) { return std::nullopt; }
  // The current desktop's work area in screen coordinates.
  virtual RECT WorkArea() { return RECT{0, 0, 0, 0}; }
  // The screen's size in pixels.
  virtual std::optional<POINT> ScreenSize() { return std::nullopt; }
  // The monitors in screen coordinates, the primary first; empty when none are known.
  virtual std::vector<RECT> MonitorRects() { return {}; }
  // Whether the window was moved or sized after it was first mapped, in the events handled.
  virtual bool ConfiguredSinceFirstMap(HWND /*window*/) const { return false; }
  // Moves the window's outer rectangle (screen coordinates), frame included.
  virtual bool MoveOuter(HWND /*window*/, const RECT& /*outer*/) { return false; }
  // Asks for the window's size alone (pixels, without frame): where it stands is left as it is
  // by then, whoever moved it last.
  virtual void ResizeClient(HWND /*window*/, int /*width*/, int /*height*/) {}
  // Minimizes the window at once when it is managed, otherwise as soon as it is.
  virtual bool PostMinimize(HWND /*window*/) { return false; }
  // The placement record the desktop itself keeps for the window (normal rectangle in workspace
  // coordinates), where it keeps one: Windows does. False where the placement is the program's
  // own reckoning from what the desktop tells.
  virtual bool ReadPlacement(HWND /*window*/, WINDOWPLACEMENT& /*placement*/) { return false; }
  // Gives the desktop's record the placement's normal rectangle, leaving the window's states to
  // the toolkit; false where the desktop keeps no record.
  virtual bool WritePlacement(HWND /*window*/, const WINDOWPLACEMENT& /*placement*/) {
    return false;
  }
};
