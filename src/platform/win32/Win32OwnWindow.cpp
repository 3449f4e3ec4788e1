/*
 * Answers questions about a window's geometry and state, and changes them, by direct calls to the
 * system; nothing is cached, so each answer holds only for the moment of the call. Rectangles are
 * in screen coordinates, and the frame is worked out as the gap between the window's outer
 * rectangle and its client area. Failures come back as an empty optional or false where the
 * signature allows it, while ResizeClient reports none.
 */
#include "platform/win32/Win32OwnWindow.h"

FrameExtents Win32OwnWindow::RequestFrameExtents(HWND window, int /*timeoutMs*/, bool* known) {
  // The frame follows from the window's styles, which the toolkit set when it made the window.
  const std::optional<FrameExtents> extents = ReadFrameExtents(window);
  *known = extents.has_value();
  // On failure the caller gets a default FrameExtents, so only *known tells a failed read from a
  // real result.
  return extents.value_or(FrameExtents{});
}

std::optional<FrameExtents> Win32OwnWindow::ReadFrameExtents(HWND window) {
  RECT outer{};
  const std::optional<RECT> client = ClientRect(window);
  if (!client || GetWindowRect(window, &outer) == FALSE) return std::nullopt;
  FrameExtents extents;
  // An outer rectangle of (100, 100, 500, 400) around a client area of (108, 131, 492, 392) gives
  // left 8, right 8, top 31 and bottom 8.
  extents.left = client->left - outer.left;
  extents.right = outer.right - client->right;
  extents.top = client->top - outer.top;
  extents.bottom = outer.bottom - client->bottom;
  return extents;
}

OwnWindow::State Win32OwnWindow::ReadState(HWND window) {
  State state;
  state.exists = IsWindow(window) != FALSE;
  if (!state.exists) return state;
  state.visible = IsWindowVisible(window) != FALSE;
  state.iconic = IsIconic(window) != FALSE;
  state.maximized = IsZoomed(window) != FALSE;
  // A maximized window counts as managedNormal too; only hidden and iconic ones do not.
  state.managedNormal = state.visible && !state.iconic;
  state.shown = state.managedNormal;
  return state;
}

std::optional<RECT> Win32OwnWindow::ClientRect(HWND window) {
  RECT client{};
  if (GetClientRect(window, &client) == FALSE) return std::nullopt;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // GetClientRect puts its left and top at zero, so right and bottom are the width and height to
  // add to the origin's screen position.
  return RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

RECT Win32OwnWindow::WorkArea() {
  RECT area{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) == FALSE) {
    area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return area;
}

std::optional<POINT> Win32OwnWindow::ScreenSize() {
  const POINT size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (size.x <= 0 || size.y <= 0) return std::nullopt;
  return size;
}

std::vector<RECT> Win32OwnWindow::MonitorRects() {
  std::vector<RECT> monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM list) CALLBACK -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info) != FALSE) {
          auto& rects = *reinterpret_cast<std::vector<RECT>*>(list);
          // The primary first.
          if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
            rects.insert(rects.begin(), info.rcMonitor);
          } else {
            rects.push_back(info.rcMonitor);
          }
        }
        // TRUE keeps the enumeration going, so a monitor whose details cannot be read is left out
        // without losing the rest.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

bool Win32OwnWindow::MoveOuter(HWND window, const RECT& outer) {
  return SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left,
                      outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

void Win32OwnWindow::ResizeClient(HWND window, int width, int height) {
  RECT outer{0, 0, width, height};
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto extended = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  // The rectangle grows outward from the client area, so left and top can turn negative: 400 by
  // 300 with borders of 8 and a top of 31 becomes (-8, -31, 408, 308), hence 416 by 339. FALSE
  // means that no menu bar is allowed for.
  AdjustWindowRectEx(&outer, style, FALSE, extended);
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Win32OwnWindow::PostMinimize(HWND window) {
  // Posting returns before the window handles the command, so true means queued, not minimized.
  return PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0) != FALSE;
}

bool Win32OwnWindow::ReadPlacement(HWND window, WINDOWPLACEMENT& placement) {
  // The system requires the structure's size to be filled in before the call.
  placement.length = sizeof placement;
  return GetWindowPlacement(window, &placement) != FALSE;
}

bool Win32OwnWindow::WritePlacement(HWND window, const WINDOWPLACEMENT& placement) {
  // Only the normal rectangle is taken here; the form sets its states through the toolkit, which
  // must know them, and a window not yet shown stays hidden until the toolkit shows it.
  WINDOWPLACEMENT record = placement;
  record.length = sizeof record;
  record.flags = 0;
  // The order matters: a minimized window still counts as visible, so hidden is tested first and
  // iconic before the plain visible case.
  if (IsWindowVisible(window) == FALSE) {
    record.showCmd = SW_HIDE;
  } else if (IsIconic(window) != FALSE) {
    record.showCmd = SW_SHOWMINNOACTIVE;
  } else if (IsZoomed(window) != FALSE) {
    record.showCmd = SW_SHOWMAXIMIZED;
  } else {
    record.showCmd = SW_SHOWNOACTIVATE;
  }
  return SetWindowPlacement(window, &record) != FALSE;
}
