#include "platform/WindowPlacement.h"

#include "platform/WindowBackend.h"

BOOL IsIconic(HWND window) {
  return window != 0 && WindowBackend::Current().OwnIconic(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  return window != 0 && WindowBackend::Current().OwnVisible(window) ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  const std::optional<WindowBackend::Size> size = WindowBackend::Current().ScreenSize();
  if (!size) return 0;
  return index == SM_CXSCREEN ? size->width : size->height;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  if (window == 0 || message != WM_SYSCOMMAND || wParam != SC_MINIMIZE) return FALSE;
  return WindowBackend::Current().PostMinimize(window) ? TRUE : FALSE;
}
