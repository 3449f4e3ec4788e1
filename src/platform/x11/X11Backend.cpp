#include "platform/x11/X11Backend.h"

#include "platform/linux/PlatformSeams.h"
#include "platform/linux/ProcessNameCache.h"
#include "platform/x11/DestroyWatch.h"
#include "platform/x11/EnumPrefetch.h"
#include "platform/x11/ProcessIdReader.h"
#include "platform/x11/TitleReader.h"
#include "platform/x11/TopLevelCache.h"
#include "platform/x11/WindowCommands.h"
#include "platform/x11/WindowEnumerator.h"
#include "platform/x11/WindowFacts.h"
#include "platform/x11/WindowGeometry.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XOwnWindow.h"
#include "platform/x11/XReply.h"

// X11 is Linux's base desktop: the one a program gets that chose none (under XWayland too).
std::unique_ptr<WindowBackend> WindowBackend::MakeSystemDefault() {
  return std::make_unique<X11Backend>();
}

const XConnection* X11Backend::Connect() {
  const XConnection* x = XConnection::Instance();
  if (x == nullptr || x->Broken()) return nullptr;
  x->DrainEvents();
  return x;
}

WindowBackend::Capabilities X11Backend::Can() const {
  return Capabilities{.stackingOrder = true, .outerRect = true, .move = true, .hide = true};
}

bool X11Backend::List(const std::function<bool(HWND)>& visit) {
  const XConnection* x = Connect();
  if (x == nullptr) return false;
  // The services' connection is one for the life of the process, and so is its watch.
  static DestroyWatch watch(*x);
  static TopLevelCache structure(*x, watch);
  const EnumPrefetch prefetch(*x, watch, structure, WindowEnumerator::TopLevels(*x, structure));
  const EnumPrefetch::Scope scope(prefetch);
  ProcessNameCache names;
  const std::function<void(HWND)> beforeCallback = PlatformSeams::Get().beforeEnumCallback;
  for (std::size_t i = 0; i < prefetch.Count(); ++i) {
    // Its answers are read first: a hook that changes the desktop then finds the window listed,
    // as a change made just after the listing would.
    const HWND window = prefetch.Listed(i);
    if (window == XCB_WINDOW_NONE) continue;
    if (beforeCallback) {
      beforeCallback(window);
      prefetch.Unsettled();
    }
    if (!visit(window)) break;
  }
  return true;
}

bool X11Backend::ExistsAsKnown(HWND window) {
  if (const EnumPrefetch* prefetch = EnumPrefetch::Active();
      prefetch != nullptr && prefetch->Watches(window)) {
    return !prefetch->Destroyed(window);
  }
  return ConfirmExists(window) == Outcome::kDone;
}

WindowBackend::Outcome X11Backend::ConfirmExists(HWND window) {
  const XConnection* x = Connect();
  if (x == nullptr) return Outcome::kGone;
  const XReply reply(xcb_get_window_attributes_reply, x->Get(),
                     xcb_get_window_attributes(x->Get(), window));
  return reply ? Outcome::kDone : Outcome::kGone;
}

WindowBackend::Outcome X11Backend::Title(HWND window, std::size_t maxBytes, std::string& title) {
  const int maxCount = static_cast<int>(maxBytes) + 1;
  if (const EnumPrefetch* prefetch = EnumPrefetch::Active()) {
    const EnumPrefetch::Facts* facts = prefetch->Find(window);
    if (facts != nullptr && TitleReader::Sufficient(facts->title, maxCount)) {
      title = facts->title.utf8;
      return Outcome::kDone;
    }
  }
  const XConnection* x = Connect();
  if (x == nullptr) return Outcome::kGone;
  TitleReader::Title read = TitleReader::Read(*x, window, maxCount);
  if (read.windowGone) return Outcome::kGone;
  title = std::move(read.utf8);
  return Outcome::kDone;
}

WindowBackend::Outcome X11Backend::OwnerProcess(HWND window, DWORD& processId) {
  const EnumPrefetch* prefetch = EnumPrefetch::Active();
  if (const EnumPrefetch::Facts* facts = prefetch != nullptr ? prefetch->Find(window) : nullptr) {
    processId = facts->pid;
    return Outcome::kDone;
  }
  const XConnection* x = Connect();
  if (x == nullptr) return Outcome::kGone;
  const ProcessIdReader::Result result = ProcessIdReader::Read(*x, window);
  if (result.windowGone) return Outcome::kGone;
  processId = result.pid;
  return Outcome::kDone;
}

WindowBackend::Outcome X11Backend::Show(HWND window, bool& wasVisible) {
  const XConnection* x = Connect();
  if (x == nullptr) return Outcome::kGone;
  const WindowCommands::Result result = WindowCommands::Show(*x, window, false);
  wasVisible = result.wasVisible;
  return result.outcome;
}

WindowBackend::Outcome X11Backend::Hide(HWND window, bool& wasVisible) {
  const XConnection* x = Connect();
  if (x == nullptr) return Outcome::kGone;
  const WindowCommands::Result result = WindowCommands::Show(*x, window, true);
  wasVisible = result.wasVisible;
  return result.outcome;
}

WindowBackend::Outcome X11Backend::Minimize(HWND window) {
  const XConnection* x = Connect();
  if (x == nullptr) return Outcome::kGone;
  return WindowCommands::Iconify(*x, window);
}

WindowBackend::Outcome X11Backend::MinimizeConfirmed(HWND window) {
  const XConnection* x = Connect();
  if (x == nullptr) return Outcome::kGone;
  return WindowCommands::IconifyConfirmed(*x, window);
}

WindowBackend::Outcome X11Backend::OuterRect(HWND window, RECT& outer) {
  const XConnection* x = Connect();
  if (x == nullptr) return Outcome::kGone;
  return WindowGeometry::OuterRect(*x, window, outer);
}

WindowBackend::Outcome X11Backend::Move(HWND window, int left, int top, int width, int height) {
  const XConnection* x = Connect();
  if (x == nullptr) return Outcome::kGone;
  return WindowGeometry::MoveOuter(*x, window, left, top, width, height);
}

std::vector<WindowBackend::Facts> X11Backend::Describe(const std::vector<HWND>& windows) {
  const XConnection* x = Connect();
  if (x == nullptr) {
    std::vector<Facts> facts(windows.size());
    for (Facts& fact : facts) fact.gone = true;
    return facts;
  }
  return WindowFacts::Read(*x, windows);
}

bool X11Backend::Screens(RECT& workArea, std::vector<RECT>& monitors) {
  XOwnWindow* own = XOwnWindow::Instance();
  if (own == nullptr) return false;
  workArea = own->WorkArea();
  monitors = own->MonitorRects();
  return true;
}

OwnWindow& X11Backend::Own() {
  static OwnWindow unreachable;
  XOwnWindow* own = XOwnWindow::Instance();
  return own != nullptr ? *own : unreachable;
}

int X11Backend::EventDescriptor() {
  const XConnection* x = XConnection::Instance();
  return x != nullptr && !x->Broken() ? xcb_get_file_descriptor(x->Get()) : -1;
}

bool X11Backend::ReadEvents() {
  const XConnection* x = XConnection::Instance();
  if (x == nullptr || x->Broken()) return false;
  x->DrainEvents();
  return !x->Broken();
}
