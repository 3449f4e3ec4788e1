#include "platform/wayland/WaylandBackend.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/LastError.h"
#include "platform/Utf8.h"
#include "platform/WindowPlacement.h"
#include "platform/wayland/OwnWindow.h"
#include "platform/wayland/SwayTree.h"

namespace {

// Where the toolkit itself runs on X11 this backend is never selected, so its window is the
// compositor's client too: both connections end together.
[[noreturn]] void CompositorGone() {
  std::fputs("Quandrel: the Wayland connection broke: the compositor has gone\n", stderr);
  std::fflush(nullptr);
  // Ends at once, as on the loss of the X server: nothing more is saved or drawn.
  std::_Exit(1);
}

}  // namespace

WaylandBackend::WaylandBackend(std::unique_ptr<WlToplevels> toplevels)
    : toplevels_(std::move(toplevels)) {}

void WaylandBackend::WatchSelected() {
  auto* backend = dynamic_cast<WaylandBackend*>(WindowBackend::Selected());
  if (backend == nullptr || backend->notifier_) return;
  backend->notifier_ = std::make_unique<QSocketNotifier>(backend->toplevels_->FileDescriptor(),
                                                         QSocketNotifier::Read);
  QObject::connect(backend->notifier_.get(), &QSocketNotifier::activated,
                   [backend] { backend->Arrived(); });
}

WaylandBackend::~WaylandBackend() = default;

void WaylandBackend::Arrived() {
  if (!toplevels_->DispatchArrived()) CompositorGone();
}

const WlToplevels::Toplevel* WaylandBackend::Current(HWND window) {
  const WlToplevels::Toplevel* toplevel =
      window != 0 && toplevels_->Roundtrip() ? toplevels_->Find(window) : nullptr;
  if (toplevel == nullptr) LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
  return toplevel;
}

BOOL WaylandBackend::EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The question to sway goes out before the compositor is asked for what changed.
  SwayTree tree;
  if (!toplevels_->Roundtrip()) {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SwayTree* const outer = enumTree_;
  enumTree_ = &tree;
  BOOL result = TRUE;
  for (const HWND window : toplevels_->Handles()) {
    if (proc(window, param) == FALSE) {
      result = FALSE;
      break;
    }
  }
  enumTree_ = outer;
  return result;
}

BOOL WaylandBackend::IsWindow(HWND window) {
  // What has arrived counts; a toplevel closed since is gone without a round trip.
  if (!toplevels_->DispatchArrived()) return FALSE;
  return toplevels_->Find(window) != nullptr ? TRUE : FALSE;
}

int WaylandBackend::GetWindowTextA(HWND window, char* buffer, int maxCount) {
  if (buffer == nullptr || maxCount <= 0) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = '\0';
  toplevels_->DispatchArrived();
  const WlToplevels::Toplevel* toplevel = toplevels_->Find(window);
  if (toplevel == nullptr) {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const std::size_t length =
      Utf8::CutLength(toplevel->title, static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, toplevel->title.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

DWORD WaylandBackend::GetWindowThreadProcessId(HWND window, DWORD* processId) {
  if (processId != nullptr) *processId = 0;
  toplevels_->DispatchArrived();
  const WlToplevels::Toplevel* toplevel = toplevels_->Find(window);
  if (toplevel == nullptr) {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::unique_ptr<SwayTree> own;
  SwayTree* tree = enumTree_;
  if (tree == nullptr) {
    own = std::make_unique<SwayTree>();
    tree = own.get();
  }
  const DWORD pid = tree->PidOf(toplevel->appId, toplevel->title);
  if (processId != nullptr) *processId = pid;
  return pid;
}

BOOL WaylandBackend::ShowWindow(HWND window, int command) {
  if (command != SW_SHOW) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const WlToplevels::Toplevel* toplevel = Current(window);
  if (toplevel == nullptr) return FALSE;
  // A minimized window stays minimized: activating it would bring it back on most compositors.
  if (!toplevel->minimized) toplevels_->Activate(window);
  return TRUE;
}

LRESULT WaylandBackend::SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE && Current(window) != nullptr) {
    toplevels_->Minimize(window);
  }
  return 0;
}

BOOL WaylandBackend::CloseWindow(HWND window) {
  if (Current(window) == nullptr) return FALSE;
  return toplevels_->Minimize(window) ? TRUE : FALSE;
}

BOOL WaylandBackend::GetWindowRect(HWND window, RECT* rect) {
  if (rect == nullptr) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Current(window) == nullptr) return FALSE;
  // The protocol tells no toplevel's place or size.
  LastError::Set(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

BOOL WaylandBackend::MoveWindow(HWND window, int, int, int, int, BOOL) {
  if (Current(window) == nullptr) return FALSE;
  // The protocol has no request that moves a toplevel.
  LastError::Set(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

BOOL WaylandBackend::IsIconic(HWND window) {
  const QWindow* own = OwnWindow::Find(window);
  return own != nullptr && (own->windowStates() & Qt::WindowMinimized) ? TRUE : FALSE;
}

BOOL WaylandBackend::IsWindowVisible(HWND window) {
  const QWindow* own = OwnWindow::Find(window);
  return own != nullptr && own->isVisible() ? TRUE : FALSE;
}

int WaylandBackend::GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return OwnWindow::ScreenWidth();
    case SM_CYSCREEN:
      return OwnWindow::ScreenHeight();
    default:
      return 0;
  }
}

BOOL WaylandBackend::PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM) {
  QWindow* own = OwnWindow::Find(window);
  if (own == nullptr || message != WM_SYSCOMMAND || wParam != SC_MINIMIZE) return FALSE;
  // The toolkit asks the compositor, which minimizes the window once it has mapped it.
  own->setWindowStates(own->windowStates() | Qt::WindowMinimized);
  return TRUE;
}
