/*
 * Answers Windows-style window queries and requests by handing each to the selected WindowBackend
 * or, when there is none, to the XPlacement connection. The backend is asked first on every call,
 * so these functions do not open the X connection while one is selected. With neither at hand the
 * answer is FALSE or 0.
 */
#include "platform/WindowPlacement.h"

#include "platform/WindowBackend.h"
#include "platform/XPlacement.h"

BOOL IsIconic(HWND window) {
  if (WindowBackend* backend = WindowBackend::Selected()) return backend->IsIconic(window);
  XPlacement* x = XPlacement::Instance();
  return x != nullptr && x->ReadState(window).iconic ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  if (WindowBackend* backend = WindowBackend::Selected()) return backend->IsWindowVisible(window);
  XPlacement* x = XPlacement::Instance();
  if (x == nullptr) {
    return FALSE;
  }
  const XPlacement::WindowState state = x->ReadState(window);
  return state.exists && state.visible ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  if (WindowBackend* backend = WindowBackend::Selected()) return backend->GetSystemMetrics(index);
  XPlacement* x = XPlacement::Instance();
  if (x == nullptr) {
    return 0;
  }
  // Each call is a round trip to the server; nothing is cached, so a resized root window shows at
  // once.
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

// The last parameter is dropped on both paths; a backend is given 0 in its place.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  if (WindowBackend* backend = WindowBackend::Selected())
    return backend->PostMessageA(window, message, wParam, 0);
  XPlacement* x = XPlacement::Instance();
  if (x == nullptr || message != WM_SYSCOMMAND || wParam != SC_MINIMIZE) {
    return FALSE;
  }
  return x->PostMinimize(window) ? TRUE : FALSE;
}
