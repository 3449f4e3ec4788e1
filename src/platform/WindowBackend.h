#pragma once
// Another desktop's window services behind the classic names. None is selected on X11, and
// then every service runs its X11 code exactly as before; a session of another kind selects
// its backend once at start-up, before any service is called, and from then on the services
// of WinApi.h and WindowPlacement.h answer through it.

#include <memory>

#include "platform/WinApi.h"

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // The selected backend; nullptr on X11.
  static WindowBackend* Selected();
  // Selects the backend for the rest of the run (nullptr goes back to X11).
  static void Select(std::unique_ptr<WindowBackend> backend);

  virtual BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) = 0;
  virtual BOOL IsWindow(HWND window) = 0;
  virtual int GetWindowTextA(HWND window, char* buffer, int maxCount) = 0;
  virtual DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) = 0;
  virtual BOOL ShowWindow(HWND window, int command) = 0;
  virtual LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual BOOL CloseWindow(HWND window) = 0;
  virtual BOOL GetWindowRect(HWND window, RECT* rect) = 0;
  virtual BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) = 0;

  // The placement services, for the program's own top-level window.
  virtual BOOL IsIconic(HWND window) = 0;
  virtual BOOL IsWindowVisible(HWND window) = 0;
  virtual int GetSystemMetrics(int index) = 0;
  virtual BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
