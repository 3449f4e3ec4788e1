#pragma once
// What a desktop does with windows, in verbs that say what they do. The classic functions of
// WinApi.h and WindowPlacement.h take their arguments apart once (buffers, messages, metrics,
// show commands) and turn each outcome into the last error; a backend only lists and acts.
// There is always one: the one the desktop chooser picked at start-up, before any service was
// called, else the system's own (X11's on Linux, the system's calls on Windows).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/OwnWindow.h"
#include "platform/WinApi.h"

class WindowBackend {
 public:
  // What the desktop lets a client of its do, as peers' window-system interfaces tell it. A verb
  // the desktop cannot do is never called; the classic function reports it as not implemented.
  struct Capabilities {
    bool stackingOrder = false;  // the list comes top of the stacking order first
    bool outerRect = false;      // another program's window tells its place and size
    bool move = false;           // another program's window can be moved and sized
    bool hide = false;           // another program's window can be withdrawn
  };

  // How a verb ended.
  enum class Outcome {
    kDone,
    kGone,        // the window does not exist (or no longer)
    kInvalid,     // the desktop refused the request's values
    kNotOffered,  // the desktop has no such request (what Can() says it cannot do)
    kRefused,     // the desktop would not do it to this window
  };

  // What the desktop tells of a window's place and states, each only where it tells it.
  struct Facts {
    bool gone = false;
    std::optional<RECT> outer;   // frame included, in screen coordinates
    std::optional<bool> hidden;  // withdrawn: neither on the screen nor minimized
    std::optional<bool> minimized;
    std::optional<bool> maximized;
    // The desktop places the window (on X11: a window manager manages it); false for what it
    // leaves where its program puts it (menus, tooltips, a toolkit's helper windows, a window
    // manager's own), nullopt where it places every window it lists.
    std::optional<bool> managed;
  };

  virtual ~WindowBackend() = default;

  // The backend of this run: the one chosen, else the system's own, made at the first call.
  static WindowBackend& Current();
  // Chooses the backend for the rest of the run (nullptr goes back to the system's own).
  static void Select(std::unique_ptr<WindowBackend> backend);
  // The system's own backend, defined by the wing that is the system's base (X11 on Linux,
  // Windows' own calls there): the one a program gets that chose nothing, as the tests do.
  static std::unique_ptr<WindowBackend> MakeSystemDefault();

  virtual Capabilities Can() const = 0;

  // Calls visit once per top-level window, in the desktop's order, until it answers false.
  // Whatever the listing prefetched (titles, owners) answers Title and OwnerProcess while visit
  // runs. False when the desktop cannot be asked.
  virtual bool List(const std::function<bool(HWND)>& visit) = 0;
  // Whether the window exists as far as what has arrived from the desktop tells, as cheaply as
  // it can tell (no round trip where the desktop sends its changes).
  virtual bool ExistsAsKnown(HWND window) = 0;
  // One round trip that brings every close announced before it: whether the window exists now.
  virtual Outcome ConfirmExists(HWND window) = 0;
  // The title in UTF-8, cut to at most maxBytes on a character boundary.
  virtual Outcome Title(HWND window, std::size_t maxBytes, std::string& title) = 0;
  // The creating process; 0 when it cannot be found.
  virtual Outcome OwnerProcess(HWND window, DWORD& processId) = 0;
  // Shows the window: a hidden one comes back, a shown one is activated, a minimized one stays
  // minimized. wasVisible tells whether it was visible before (a minimized one counts).
  virtual Outcome Show(HWND window, bool& wasVisible) = 0;
  // The verbs a desktop may not offer: a backend whose Can() says no to them leaves them out,
  // and the classic functions never reach them.
  // Withdraws the window (Can().hide).
  virtual Outcome Hide(HWND /*window*/, bool& /*wasVisible*/) { return Outcome::kNotOffered; }
  // Asks the desktop to minimize the window; done once asked.
  virtual Outcome Minimize(HWND window) = 0;
  // Minimizes the window and tells whether the desktop did: kRefused where it would not minimize
  // this window, kNotOffered where it minimizes none. Where a desktop tells nothing of the kind,
  // done once asked.
  virtual Outcome MinimizeConfirmed(HWND window) { return Minimize(window); }
  // The outer rectangle, frame included, in screen coordinates (Can().outerRect).
  virtual Outcome OuterRect(HWND /*window*/, RECT& /*outer*/) { return Outcome::kNotOffered; }
  // Puts the outer rectangle's top-left at (left, top) with that outer size, frame included
  // (Can().move); done once asked.
  virtual Outcome Move(HWND /*window*/, int /*left*/, int /*top*/, int /*width*/, int /*height*/) {
    return Outcome::kNotOffered;
  }

  // The facts of each window, in the order given. Where the desktop allows, the questions about
  // all of them go out before the first answer is read.
  virtual std::vector<Facts> Describe(const std::vector<HWND>& windows);
  // The current desktop's work area and the monitors (the primary first), in the coordinates of
  // the outer rectangles; false where the desktop tells them no program.
  virtual bool Screens(RECT& workArea, std::vector<RECT>& monitors);

  // The program's own top-level window, as this desktop lets the program see and place it.
  virtual OwnWindow& Own() = 0;

  // For the event loop: one descriptor, readable when something arrived for the backend, and
  // the read that takes it without blocking. -1 when there is nothing to watch; Read answers
  // false once the descriptor is no longer worth watching.
  virtual int EventDescriptor() = 0;
  virtual bool ReadEvents() = 0;
};
