#include "platform/WindowPlacement.h"

#include "platform/XPlacement.h"

BOOL IsIconic(HWND window) {
  XPlacement* x = XPlacement::Instance();
  return x != nullptr && x->ReadState(window).wmState == IcccmState::Iconic ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  XPlacement* x = XPlacement::Instance();
  if (x == nullptr) {
    return FALSE;
  }
  const XPlacement::WindowState state = x->ReadState(window);
  const bool managed = state.wmState == IcccmState::Normal || state.wmState == IcccmState::Iconic;
  return state.exists && (state.mapped || managed) ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  XPlacement* x = XPlacement::Instance();
  if (x == nullptr) {
    return 0;
  }
  const auto size = x->ScreenSize();
  if (!size) {
    return 0;
  }
  switch (index) {
    case SM_CXSCREEN:
      return size->x;
    case SM_CYSCREEN:
      return size->y;
    default:
      return 0;
  }
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  XPlacement* x = XPlacement::Instance();
  if (x == nullptr || message != WM_SYSCOMMAND || wParam != SC_MINIMIZE) {
    return FALSE;
  }
  return x->PostMinimize(window) ? TRUE : FALSE;
}
