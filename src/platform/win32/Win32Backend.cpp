#include "platform/win32/Win32Backend.h"

#include "platform/Utf8.h"
#include "platform/win32/Win32Text.h"

namespace {

using Outcome = WindowBackend::Outcome;

// What a failed call's error means for the verb.
Outcome Failed(HWND window) {
  return IsWindow(window) == FALSE ? Outcome::kGone : Outcome::kInvalid;
}

}  // namespace

std::unique_ptr<WindowBackend> WindowBackend::MakeSystemDefault() {
  return std::make_unique<Win32Backend>();
}

WindowBackend::Capabilities Win32Backend::Can() const {
  Capabilities can;
  can.stackingOrder = true;
  can.outerRect = true;
  can.move = true;
  can.hide = true;
  return can;
}

bool Win32Backend::List(const std::function<bool(HWND)>& visit) {
  using Visit = std::function<bool(HWND)>;
  // A stop asked for by visit ends the walk with FALSE and no error; only a walk that could not
  // start leaves one.
  SetLastError(ERROR_SUCCESS);
  const BOOL walked = EnumWindows(
      [](HWND window, LPARAM param) CALLBACK -> BOOL {
        return (*reinterpret_cast<const Visit*>(param))(window) ? TRUE : FALSE;
      },
      reinterpret_cast<LPARAM>(&visit));
  return walked != FALSE || GetLastError() == ERROR_SUCCESS;
}

bool Win32Backend::ExistsAsKnown(HWND window) {
  return IsWindow(window) != FALSE;
}

Outcome Win32Backend::ConfirmExists(HWND window) {
  return ExistsAsKnown(window) ? Outcome::kDone : Outcome::kGone;
}

Outcome Win32Backend::Title(HWND window, std::size_t maxBytes, std::string& title) {
  title.clear();
  // An empty title answers 0 too: only the error tells it from a failure, so none may be left
  // over from an earlier call.
  SetLastError(ERROR_SUCCESS);
  const int length = GetWindowTextLengthW(window);
  if (length == 0 && GetLastError() != ERROR_SUCCESS) return Failed(window);
  std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, wide.data(), length + 1);
  wide.resize(static_cast<std::size_t>(copied));
  title = Win32Text::Utf8(wide);
  title.resize(Utf8::CutLength(title, maxBytes));
  return Outcome::kDone;
}

Outcome Win32Backend::OwnerProcess(HWND window, DWORD& processId) {
  processId = 0;
  DWORD pid = 0;
  if (GetWindowThreadProcessId(window, &pid) == 0) return Failed(window);
  processId = pid;
  return Outcome::kDone;
}

Outcome Win32Backend::Show(HWND window, bool& wasVisible) {
  if (!ExistsAsKnown(window)) return Outcome::kGone;
  wasVisible = ShowWindow(window, SW_SHOW) != FALSE;
  // A minimized window stays minimized; a shown one comes to the foreground and to the top of the
  // order, as the form's Show does.
  if (IsIconic(window) == FALSE) {
    SetForegroundWindow(window);
    BringWindowToTop(window);
  }
  return Outcome::kDone;
}

Outcome Win32Backend::Hide(HWND window, bool& wasVisible) {
  if (!ExistsAsKnown(window)) return Outcome::kGone;
  wasVisible = ShowWindow(window, SW_HIDE) != FALSE;
  return Outcome::kDone;
}

Outcome Win32Backend::Minimize(HWND window) {
  // The system's CloseWindow minimizes a top-level window.
  return CloseWindow(window) != FALSE ? Outcome::kDone : Failed(window);
}

Outcome Win32Backend::OuterRect(HWND window, RECT& outer) {
  return GetWindowRect(window, &outer) != FALSE ? Outcome::kDone : Failed(window);
}

Outcome Win32Backend::Move(HWND window, int left, int top, int width, int height) {
  return MoveWindow(window, left, top, width, height, TRUE) != FALSE ? Outcome::kDone
                                                                     : Failed(window);
}

std::vector<WindowBackend::Facts> Win32Backend::Describe(const std::vector<HWND>& windows) {
  std::vector<Facts> facts(windows.size());
  for (std::size_t i = 0; i < windows.size(); ++i) {
    RECT outer{};
    if (GetWindowRect(windows[i], &outer) == FALSE) {
      facts[i].gone = Failed(windows[i]) == Outcome::kGone;
      continue;
    }
    facts[i].outer = outer;
    const bool minimized = IsIconic(windows[i]) != FALSE;
    facts[i].minimized = minimized;
    facts[i].hidden = IsWindowVisible(windows[i]) == FALSE && !minimized;
    facts[i].maximized = IsZoomed(windows[i]) != FALSE;
  }
  return facts;
}

bool Win32Backend::Screens(RECT& workArea, std::vector<RECT>& monitors) {
  workArea = own_.WorkArea();
  monitors = own_.MonitorRects();
  return true;
}
