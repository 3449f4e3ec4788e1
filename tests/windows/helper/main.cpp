// Makes real top-level windows of a separate process for the Windows tests: one per title given,
// each shown normal at its own place. Prints each window's handle in decimal, one per line, once
// all are shown, then serves them until it is ended. A window closed by a WM_CLOSE goes; the
// others stay.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the shell's header needs its types.
#include <shellapi.h>

#include <cstdint>
#include <cstdio>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** titles = CommandLineToArgvW(GetCommandLineW(), &count);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"QuandrelTestHelper";
  if (RegisterClassW(&windowClass) == 0) return 1;
  for (int i = 1; i < count; ++i) {
    const HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, titles[i], WS_OVERLAPPEDWINDOW, 100 + 40 * i,
                        80 + 30 * i, 320, 200, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    std::printf("%u\n",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window) & 0xFFFFFFFFu));
  }
  std::fflush(stdout);
  LocalFree(titles);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
