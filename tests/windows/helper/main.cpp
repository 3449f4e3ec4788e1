// Makes real top-level windows of a separate process for the Windows tests: one per title given,
// each shown normal at its own place ("--many N TITLE": N windows titled "TITLE 1" to "TITLE N",
// for the benchmarks). Prints each window's handle in decimal, one per line, once all are shown,
// then serves them until it is ended. A window closed by a WM_CLOSE goes; the others stay.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the shell's header needs its types.
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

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
  std::vector<std::wstring> names(titles + std::min(count, 1), titles + count);
  if (count == 4 && std::wcscmp(titles[1], L"--many") == 0) {
    const long many = std::wcstol(titles[2], nullptr, 10);
    names.clear();
    for (long i = 1; i <= many; ++i)
      names.push_back(std::wstring(titles[3]) + L" " + std::to_wstring(i));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Spread over the screen, each new one a little down and to the right.
    const int step = static_cast<int>(i % 16) + 1;
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, names[i].c_str(),
                                        WS_OVERLAPPEDWINDOW, 100 + 40 * step, 80 + 30 * step, 320,
                                        200, nullptr, nullptr, instance, nullptr);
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
