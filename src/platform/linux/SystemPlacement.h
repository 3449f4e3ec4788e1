#pragma once
// The window-placement services' names and types on Linux (platform/WindowPlacement.h is the
// name the program includes), implemented over the backend's own window.

#include "platform/WinApi.h"

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

// Placement flags.
inline constexpr UINT WPF_SETMINPOSITION = 1;
inline constexpr UINT WPF_RESTORETOMAXIMIZED = 2;

// Show commands of a placement.
inline constexpr UINT SW_SHOWNORMAL = 1;
inline constexpr UINT SW_SHOWMINIMIZED = 2;
inline constexpr UINT SW_SHOWMAXIMIZED = 3;
// Show commands a stored placement may carry from elsewhere: both come back minimized.
inline constexpr UINT SW_MINIMIZE = 6;
inline constexpr UINT SW_SHOWMINNOACTIVE = 7;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

// The window is iconified: its window manager keeps it in the ICCCM Iconic state.
BOOL IsIconic(HWND window);
// The window has been mapped (shown) and not withdrawn since; an iconified window is visible.
BOOL IsWindowVisible(HWND window);
// SM_CXSCREEN, SM_CYSCREEN: the screen's width and height in pixels; 0 for any other index.
int GetSystemMetrics(int index);
// Only WM_SYSCOMMAND with SC_MINIMIZE is understood: the window is iconified once its window
// manager manages it (at once when it already does). The request is carried out while the
// program's loop handles the own window's events (OwnWindow::ProcessEvents).
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
