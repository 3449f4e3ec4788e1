// The window services over the program's own X connection.

#include "platform/WinApi.h"

#include "platform/DestroyWatch.h"
#include "platform/EnumPrefetch.h"
#include "platform/LastError.h"
#include "platform/PlatformSeams.h"
#include "platform/ProcessIdReader.h"
#include "platform/ProcessNameCache.h"
#include "platform/TitleReader.h"
#include "platform/WindowBackend.h"
#include "platform/WindowCommands.h"
#include "platform/WindowEnumerator.h"
#include "platform/WindowGeometry.h"
#include "platform/XConnection.h"
#include "platform/XReply.h"

namespace {

// The connection for a call about a window; nullptr, with the last error set, when there is no
// X server to ask (then no window exists).
const XConnection* Connect() {
  const XConnection* x = XConnection::Instance();
  if (x == nullptr || x->Broken()) {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Pending events are handled before the caller asks anything, so that its answer takes account
  // of what has already arrived.
  x->DrainEvents();
  return x;
}

// Refuses window 0 before touching the connection, so a null handle never causes one to be opened.
const XConnection* ConnectFor(HWND window) {
  if (window == 0) {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return Connect();
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (WindowBackend* backend = WindowBackend::Selected()) return backend->EnumWindows(proc, param);
  if (proc == nullptr) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const XConnection* x = Connect();
  if (x == nullptr) return FALSE;
  // The services' connection is one for the life of the process, and so is its watch.
  static DestroyWatch watch(*x);
  const EnumPrefetch prefetch(*x, watch, WindowEnumerator::TopLevels(*x));
  const EnumPrefetch::Scope scope(prefetch);
  ProcessNameCache names;
  const std::function<void(HWND)> beforeCallback = PlatformSeams::Get().beforeEnumCallback;
  for (const HWND window : prefetch.Windows()) {
    if (beforeCallback) {
      beforeCallback(window);
      prefetch.Unsettled();
    }
    if (proc(window, param) == FALSE) return FALSE;
  }
  return TRUE;
}

// Does not use Connect: a missing server just means the window does not exist, which is an answer
// and sets no error.
BOOL IsWindow(HWND window) {
  if (WindowBackend* backend = WindowBackend::Selected()) return backend->IsWindow(window);
  if (window == 0) return FALSE;
  // During a listing the watch already knows whether its windows were destroyed, so no request is
  // sent for them. Other windows go to the server below.
  if (const EnumPrefetch* prefetch = EnumPrefetch::Active();
      prefetch != nullptr && prefetch->Watches(window)) {
    return prefetch->Destroyed(window) ? FALSE : TRUE;
  }
  const XConnection* x = XConnection::Instance();
  if (x == nullptr || x->Broken()) return FALSE;
  x->DrainEvents();
  // The attributes themselves are not used. The server answers this request only for an existing
  // window, so having a reply is the whole test.
  const XReply reply(xcb_get_window_attributes_reply, x->Get(),
                     xcb_get_window_attributes(x->Get(), window));
  return reply ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, char* buffer, int maxCount) {
  if (WindowBackend* backend = WindowBackend::Selected())
    return backend->GetWindowTextA(window, buffer, maxCount);
  if (buffer == nullptr || maxCount <= 0) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Emptied early so that each failure below leaves the caller a valid empty string.
  buffer[0] = '\0';
  if (const EnumPrefetch* prefetch = EnumPrefetch::Active()) {
    const EnumPrefetch::Facts* facts = prefetch->Find(window);
    // The prefetched title may be only a prefix. With maxCount 256, a 256-byte prefix is enough,
    // being longer than the 255 bytes that can be copied; with maxCount 512 the same prefix, if it
    // holds no NUL, is too short and the title is read again.
    if (facts != nullptr && TitleReader::Sufficient(facts->title, maxCount)) {
      return TitleReader::Copy(facts->title, buffer, maxCount);
    }
  }
  const XConnection* x = ConnectFor(window);
  if (x == nullptr) return 0;
  const TitleReader::Title title = TitleReader::Read(*x, window, maxCount);
  // Separates a vanished window from one with an empty title: both return 0, but only the first
  // sets the error here.
  if (title.windowGone) {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return TitleReader::Copy(title, buffer, maxCount);
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  if (WindowBackend* backend = WindowBackend::Selected())
    return backend->GetWindowThreadProcessId(window, processId);
  // Cleared first, so a failed call leaves 0 and not the caller's old value.
  if (processId != nullptr) *processId = 0;
  std::uint32_t pid = 0;
  const EnumPrefetch* prefetch = EnumPrefetch::Active();
  const EnumPrefetch::Facts* facts = prefetch != nullptr ? prefetch->Find(window) : nullptr;
  // Facts from the running listing are taken as they are, without asking the server whether the
  // window still exists.
  if (facts != nullptr) {
    pid = facts->pid;
  } else {
    const XConnection* x = ConnectFor(window);
    if (x == nullptr) return 0;
    const ProcessIdReader::Result result = ProcessIdReader::Read(*x, window);
    if (result.windowGone) {
      LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // A pid of 0 is passed on without an error, so 0 alone does not prove that the call failed.
    pid = result.pid;
  }
  if (processId != nullptr) *processId = pid;
  // No thread id to tell: a process's main thread has the process's id.
  return pid;
}

BOOL ShowWindow(HWND window, int command) {
  if (WindowBackend* backend = WindowBackend::Selected())
    return backend->ShowWindow(window, command);
  const XConnection* x = ConnectFor(window);
  if (x == nullptr) return FALSE;
  // As in Win32, the result tells whether the window was visible before the call, not whether the
  // command worked.
  return WindowCommands::Show(*x, window, command).wasVisible ? TRUE : FALSE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (WindowBackend* backend = WindowBackend::Selected())
    return backend->SendMessageA(window, message, wParam, lParam);
  (void)lParam;
  const XConnection* x = ConnectFor(window);
  if (x == nullptr) return 0;
  // The low four bits of a system command are reserved for the system's own use and masked off:
  // 0xF022 counts as SC_MINIMIZE, 0xF020. Other messages are ignored and also return 0, so the
  // result says nothing about whether anything was done.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) {
    WindowCommands::Iconify(*x, window);
  }
  return 0;
}

BOOL CloseWindow(HWND window) {
  if (WindowBackend* backend = WindowBackend::Selected()) return backend->CloseWindow(window);
  const XConnection* x = ConnectFor(window);
  if (x == nullptr) return FALSE;
  // Minimizes the window and does not destroy it, as the Win32 call of this name does. Unlike
  // SendMessageA, it reports the outcome.
  return WindowCommands::Iconify(*x, window) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (WindowBackend* backend = WindowBackend::Selected())
    return backend->GetWindowRect(window, rect);
  // Checked before connecting, because rect is dereferenced in the call below.
  if (rect == nullptr) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const XConnection* x = ConnectFor(window);
  if (x == nullptr) return FALSE;
  return WindowGeometry::OuterRect(*x, window, *rect) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  if (WindowBackend* backend = WindowBackend::Selected())
    return backend->MoveWindow(window, x, y, width, height, repaint);
  (void)repaint;  // the X server repaints what a move exposes
  // Not named x as elsewhere, since x is a coordinate here.
  const XConnection* connection = ConnectFor(window);
  if (connection == nullptr) return FALSE;
  return WindowGeometry::MoveOuter(*connection, window, x, y, width, height) ? TRUE : FALSE;
}
