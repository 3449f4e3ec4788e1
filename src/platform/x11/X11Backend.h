#pragma once
// The window services on an X11 desktop, over the program's own X connection for them: the
// top-level windows as the server stacks them (a framed one as the client inside its frame),
// acted on as a pager would through the window manager, and the program's own window through
// the placement's connection (XOwnWindow).

#include "platform/WindowBackend.h"

class XConnection;

class X11Backend final : public WindowBackend {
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
  Outcome MinimizeConfirmed(HWND window) override;
  Outcome OuterRect(HWND window, RECT& outer) override;
  Outcome Move(HWND window, int left, int top, int width, int height) override;
  std::vector<Facts> Describe(const std::vector<HWND>& windows) override;
  // _NET_WORKAREA and the monitors, as the program's own placement reads them.
  bool Screens(RECT& workArea, std::vector<RECT>& monitors) override;

  // The own window's connection; where none can be opened, a window nothing is known of.
  OwnWindow& Own() override;

  int EventDescriptor() override;
  bool ReadEvents() override;

 private:
  // The connection for a call about a window, with what has piled up read; nullptr when there
  // is no X server to ask (then no window exists).
  static const XConnection* Connect();
};
