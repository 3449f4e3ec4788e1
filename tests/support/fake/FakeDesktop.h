#pragma once
// A desktop made of a table, for the tests that need none: the classic functions, and the form
// on Qt's offscreen platform, run on it without a display. Each window is what the test set it
// to be; the verbs change the table as a desktop would change its windows. The program's own
// window is the base OwnWindow, which knows nothing and does nothing.

#include <string>
#include <vector>

#include "platform/WindowBackend.h"

class FakeDesktop final : public WindowBackend {
 public:
  struct Window {
    HWND handle = 0;
    std::string title;
    DWORD pid = 0;
    bool visible = true;
    bool iconic = false;
    RECT outer{100, 100, 300, 250};
  };

  // A new one, chosen as the backend of the run; it lives until another is chosen.
  static FakeDesktop& Install();

  // A window on top of the others, visible and normal; its handle.
  HWND Add(const std::string& title, DWORD pid);
  // Closes it, as its program would.
  void Remove(HWND window);
  // nullptr when there is no such window (or no longer).
  const Window* Find(HWND window) const;
  // The active window; 0 when none is.
  HWND Active() const { return active_; }
  void SetActive(HWND window) { active_ = window; }

  // Top of the stacking order first.
  std::vector<Window> windows;
  Capabilities can{.stackingOrder = true, .outerRect = true, .move = true, .hide = true};
  // What a confirmed minimize of a window that exists comes to (kRefused, kNotOffered...).
  Outcome minimizeConfirmed = Outcome::kDone;

  Capabilities Can() const override { return can; }
  bool List(const std::function<bool(HWND)>& visit) override;
  bool ExistsAsKnown(HWND window) override { return Find(window) != nullptr; }
  Outcome ConfirmExists(HWND window) override;
  Outcome Title(HWND window, std::size_t maxBytes, std::string& title) override;
  Outcome OwnerProcess(HWND window, DWORD& processId) override;
  Outcome Show(HWND window, bool& wasVisible) override;
  Outcome Hide(HWND window, bool& wasVisible) override;
  Outcome Minimize(HWND window) override;
  Outcome MinimizeConfirmed(HWND window) override;
  Outcome OuterRect(HWND window, RECT& outer) override;
  Outcome Move(HWND window, int left, int top, int width, int height) override;
  OwnWindow& Own() override { return own_; }
  int EventDescriptor() override { return -1; }
  bool ReadEvents() override { return false; }

 private:
  Window* Edit(HWND window);

  OwnWindow own_;
  HWND next_ = 0x1000;
  HWND active_ = 0;
};
