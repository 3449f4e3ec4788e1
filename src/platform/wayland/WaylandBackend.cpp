#include "platform/wayland/WaylandBackend.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/LastError.h"
#include "platform/ProcessNameCache.h"
#include "platform/Utf8.h"
#include "platform/WindowPlacement.h"
#include "platform/wayland/OwnWindow.h"
#include "platform/wayland/SwayOwners.h"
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

// The largest string a Wayland message carries: libwayland's buffers hold 4096 bytes, and a
// message with one string argument has an 8-byte header, the string's 4-byte length and its
// terminating zero, padded to 4 bytes. The compositor drops a client it cannot send one to.
constexpr std::size_t kLongestString = 4096 - 8 - 4 - 1;

// Whether a compositor still answers on WAYLAND_DISPLAY.
bool CompositorAnswers() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  const bool answers = wl_display_roundtrip(display) >= 0;
  wl_display_disconnect(display);
  return answers;
}

}  // namespace

WaylandBackend::WaylandBackend(std::unique_ptr<WlToplevels> toplevels)
    : toplevels_(std::move(toplevels)), owners_(std::make_unique<SwayOwners>()) {}

void WaylandBackend::WatchSelected() {
  auto* backend = dynamic_cast<WaylandBackend*>(WindowBackend::Selected());
  if (backend == nullptr || backend->watched_) return;
  backend->watched_ = true;
  backend->Watch();
  backend->owners_->Watch();
}

void WaylandBackend::Watch() {
  notifier_ =
      std::make_unique<QSocketNotifier>(toplevels_->FileDescriptor(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Arrived(); });
}

WaylandBackend::~WaylandBackend() = default;

void WaylandBackend::Arrived() {
  if (!toplevels_->DispatchArrived()) Broke();
}

bool WaylandBackend::Broke() {
  if (notifier_) {
    // A hung-up descriptor would wake the loop for ever; this may run in the notifier's signal.
    notifier_->setEnabled(false);
    retired_.push_back(std::move(notifier_));
  }
  if (const std::optional<WlToplevels::ProtocolError> error = toplevels_->EndedWith()) {
    if (!told_) {
      std::fprintf(stderr,
                   "Quandrel: the compositor ended the window list's connection with protocol "
                   "error %u on %s@%u\n",
                   error->code, error->interface.empty() ? "?" : error->interface.c_str(),
                   error->id);
    }
  } else if (!CompositorAnswers()) {
    CompositorGone();
  } else if (!told_) {
    std::fprintf(stderr,
                 "Quandrel: the compositor dropped the window list's connection although it "
                 "still runs: %s\n",
                 DropCause().c_str());
  }
  told_ = true;
  return Reopen();
}

bool WaylandBackend::Reopen() {
  std::unique_ptr<WlToplevels> reopened = WlToplevels::Open(toplevels_->LastHandle());
  if (!reopened) return false;
  toplevels_ = std::move(reopened);
  told_ = false;
  if (watched_) Watch();
  std::fputs("Quandrel: the window list's connection works again\n", stderr);
  return true;
}

std::string WaylandBackend::DropCause() const {
  // sway's IPC carries what the protocol could not: the view whose name is too long.
  SwayTree tree;
  const SwayTree::View* longest = nullptr;
  std::size_t length = 0;
  for (const SwayTree::View& view : tree.Views()) {
    const std::size_t own = std::max(view.title.size(), view.appId.size());
    if (own > length) {
      longest = &view;
      length = own;
    }
  }
  if (longest != nullptr && length > kLongestString) {
    const bool title = longest->title.size() >= longest->appId.size();
    return "the " + std::string(title ? "title" : "app id") + " of a window of process " +
           std::to_string(longest->pid) + " is " + std::to_string(length) +
           " bytes long, more than the " + std::to_string(kLongestString) +
           " bytes a Wayland message carries; the list works again once it is shorter";
  }
  return "most likely a title or app id longer than the " + std::to_string(kLongestString) +
         " bytes a Wayland message carries";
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
  // No signal of a retired notifier runs here.
  retired_.clear();
  const bool works = toplevels_->Broken() || !toplevels_->Roundtrip() ? Broke() : true;
  if (!works) {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  owners_->BeginListing();
  ProcessNameCache names;
  const bool outer = listing_;
  listing_ = true;
  BOOL result = TRUE;
  for (const HWND window : toplevels_->Handles()) {
    if (proc(window, param) == FALSE) {
      result = FALSE;
      break;
    }
  }
  listing_ = outer;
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
  if (!listing_) owners_->BeginListing();
  const DWORD pid = owners_->PidOf(toplevel->appId, toplevel->title);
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
