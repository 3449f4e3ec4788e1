#pragma once

#include "platform/WindowBackend.h"
#include "platform/win32/Win32OwnWindow.h"

// The window services on Windows, on the system's own calls: the classic functions there are the
// system's, and the verbs here say the same in the seam's terms.
class Win32Backend : public WindowBackend {
 public:
  Capabilities Can() const override;
  bool List(const std::function<bool(HWND)>& visit) override;
  bool ExistsAsKnown(HWND window) override;
  Outcome ConfirmExists(HWND window) override;
  Outcome Title(HWND window, std::size_t maxBytes, std::string& title) override;
  Outcome OwnerProcess(HWND window, DWORD& processId) override;
  Outcome Show(HWND window, bool& wasVisible) override;
  Outcome Hide(HWND window, bool& wasVisible) override;
  Outcome Minimize(HWND window) override;
  Outcome OuterRect(HWND window, RECT& outer) override;
  Outcome Move(HWND window, int left, int top, int width, int height) override;
  std::vector<Facts> Describe(const std::vector<HWND>& windows) override;
  // The primary monitor's work area and every monitor, as the own window's placement reads them.
  bool Screens(RECT& workArea, std::vector<RECT>& monitors) override;
  OwnWindow& Own() override { return own_; }
  // The toolkit's message loop brings whatever the system says.
  int EventDescriptor() override { return -1; }
  bool ReadEvents() override { return false; }

 private:
  Win32OwnWindow own_;
};
