/*
 * Answers the placement queries and the posted minimize by asking the current backend's own-window
 * object; window 0 and requests it does not understand get FALSE or 0 without reaching the
 * backend.
 */
#include "platform/WindowPlacement.h"

#include "platform/WindowBackend.h"

BOOL IsIconic(HWND window) {
  return window != 0 && WindowBackend::Current().Own().ReadState(window).iconic ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  if (window == 0) return FALSE;
  const OwnWindow::State state = WindowBackend::Current().Own().ReadState(window);
  return state.exists && state.visible ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  const std::optional<POINT> size = WindowBackend::Current().Own().ScreenSize();
  // A screen size the backend cannot tell reads as 0, like an unknown index.
  if (!size) return 0;
  return index == SM_CXSCREEN ? size->x : size->y;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  if (window == 0 || message != WM_SYSCOMMAND || wParam != SC_MINIMIZE) return FALSE;
  return WindowBackend::Current().Own().PostMinimize(window) ? TRUE : FALSE;
}
