// The classic window services: each takes its arguments apart once and asks the backend of
// the run, whatever the desktop.

#include "platform/WinApi.h"

#include <cstring>

#include "platform/Utf8.h"
#include "platform/WindowBackend.h"
#include "platform/linux/LastError.h"

namespace {

using Outcome = WindowBackend::Outcome;

// The last error an outcome leaves; whether it was done.
bool Record(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
      return true;
    case Outcome::kGone:
      LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    case Outcome::kInvalid:
      LastError::Set(ERROR_INVALID_PARAMETER);
      return false;
    case Outcome::kNotOffered:
      LastError::Set(ERROR_CALL_NOT_IMPLEMENTED);
      return false;
    case Outcome::kRefused:
      LastError::Set(ERROR_ACCESS_DENIED);
      return false;
  }
  return false;
}

// The backend for a call about one window; nullptr, with the last error set, for no window.
WindowBackend* For(HWND window) {
  if (window == 0) {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return &WindowBackend::Current();
}

// A verb the desktop cannot do: a window that is gone still says so, one that exists is told
// that the desktop offers no such thing.
BOOL NotOffered(WindowBackend& backend, HWND window) {
  if (Record(backend.ConfirmExists(window))) Record(Outcome::kNotOffered);
  return FALSE;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool stopped = false;
  const bool listed = WindowBackend::Current().List([&](HWND window) {
    stopped = proc(window, param) == FALSE;
    return !stopped;
  });
  if (!listed) {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return stopped ? FALSE : TRUE;
}

BOOL IsWindow(HWND window) {
  return window != 0 && WindowBackend::Current().ExistsAsKnown(window) ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, char* buffer, int maxCount) {
  if (buffer == nullptr || maxCount <= 0) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = '\0';
  WindowBackend* backend = For(window);
  if (backend == nullptr) return 0;
  const auto maxBytes = static_cast<std::size_t>(maxCount - 1);
  // Reused: a list asks a title a row, and a fresh string allocated one for each.
  thread_local std::string title;
  title.clear();
  if (!Record(backend->Title(window, maxBytes, title))) return 0;
  const std::size_t length = Utf8::CutLength(title, maxBytes);
  std::memcpy(buffer, title.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  if (processId != nullptr) *processId = 0;
  WindowBackend* backend = For(window);
  if (backend == nullptr) return 0;
  DWORD pid = 0;
  if (!Record(backend->OwnerProcess(window, pid))) return 0;
  if (processId != nullptr) *processId = pid;
  // No thread id to tell: a process's main thread has the process's id.
  return pid;
}

BOOL ShowWindow(HWND window, int command) {
  WindowBackend* backend = For(window);
  if (backend == nullptr) return FALSE;
  bool wasVisible = false;
  switch (command) {
    case SW_SHOW:
      return Record(backend->Show(window, wasVisible)) && wasVisible ? TRUE : FALSE;
    case SW_HIDE:
      if (!backend->Can().hide) {
        LastError::Set(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      return Record(backend->Hide(window, wasVisible)) && wasVisible ? TRUE : FALSE;
    default:
      LastError::Set(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  WindowBackend* backend = For(window);
  if (backend != nullptr && message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) {
    Record(backend->Minimize(window));
  }
  return 0;
}

BOOL CloseWindow(HWND window) {
  // Closing a top-level window minimizes it, as the original does, and says when it did not.
  WindowBackend* backend = For(window);
  return backend != nullptr && Record(backend->MinimizeConfirmed(window)) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (rect == nullptr) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WindowBackend* backend = For(window);
  if (backend == nullptr) return FALSE;
  if (!backend->Can().outerRect) return NotOffered(*backend, window);
  return Record(backend->OuterRect(window, *rect)) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL /*repaint*/) {
  // What a move exposes is repainted by the desktop.
  WindowBackend* backend = For(window);
  if (backend == nullptr) return FALSE;
  if (!backend->Can().move) return NotOffered(*backend, window);
  return Record(backend->Move(window, x, y, width, height)) ? TRUE : FALSE;
}
