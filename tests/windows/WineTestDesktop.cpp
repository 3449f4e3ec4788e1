/*
 * Drives real top-level windows for the desktop tests, each owned by a helper process. A test
 * knows a window by the number Make returns; Window turns it into the handle kept in made_, which
 * the other calls pass to the system. Entries stay after a window is closed, so numbers keep their
 * meaning until Stop ends the helpers and empties the list. Whether the process runs under Wine
 * decides which table of results applies.
 */
#include "WineTestDesktop.h"
#include "HelperStart.h"

#include <QtGlobal>

#include "Wait.h"
#include "platform/DwmFrame.h"
#include "platform/VisibleFrame.h"

namespace {

using Effect = TestDesktop::Effect;
using Box = TestDesktop::Box;

// Wine's ntdll exports wine_get_version and Windows' own does not, so the export tells the two
// apart.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Every command as the system's calls give it.
const TestDesktop::Table kWindows{
    .listed = {{Effect::kActivated, Box::kNone, 0, std::nullopt},
               {Effect::kMinimized, Box::kNone, 0, std::nullopt},
               {Effect::kMinimized, Box::kNone, 0, std::nullopt},
               {Effect::kMoved, Box::kNone, 0, std::nullopt}},
    .closed = {{Effect::kNothing, Box::kNone, 0, std::nullopt},
               {Effect::kNothing, Box::kNone, 0, std::nullopt},
               {Effect::kNothing, Box::kClose, ERROR_INVALID_WINDOW_HANDLE, std::nullopt},
               {Effect::kNothing, Box::kMove, 0, std::nullopt}},
    .popupMenu = true,
    .movesFarOffTheScreen = true};

// As Windows, but Close on a window closed before is taken for done: the list is rebuilt.
const TestDesktop::Table kWine{.listed = {{Effect::kActivated, Box::kNone, 0, std::nullopt},
                                          {Effect::kMinimized, Box::kNone, 0, std::nullopt},
                                          {Effect::kMinimized, Box::kNone, 0, std::nullopt},
                                          {Effect::kMoved, Box::kNone, 0, std::nullopt}},
                               .closed = {{Effect::kNothing, Box::kNone, 0, std::nullopt},
                                          {Effect::kNothing, Box::kNone, 0, std::nullopt},
                                          {Effect::kDropped, Box::kNone, 0, std::nullopt},
                                          {Effect::kNothing, Box::kMove, 0, std::nullopt}},
                               .popupMenu = true,
                               .movesFarOffTheScreen = true};

}  // namespace

WineTestDesktop::WineTestDesktop() : underWine_(UnderWine()) {}

WineTestDesktop::~WineTestDesktop() {
  Stop();
}

const TestDesktop::Table& WineTestDesktop::Can() const {
  return underWine_ ? kWine : kWindows;
}

bool WineTestDesktop::Start() {
  return true;
}

void WineTestDesktop::Stop() {
  // kill() does not wait for the end, so each helper is waited for before clear() destroys its
  // QProcess.
  for (Made& made : made_) {
    made.helper->kill();
    made.helper->waitForFinished();
  }
  made_.clear();
}

// Numbers start at 1, so 1 is made_[0]; zero, a negative number or one past the end gives a null
// handle.
HWND WineTestDesktop::Window(int window) const {
  return window >= 1 && window <= static_cast<int>(made_.size()) ? made_[window - 1].window
                                                                 : nullptr;
}

int WineTestDesktop::Make(const QByteArray& title) {
  Made made{std::make_unique<QProcess>(), nullptr};
  if (!HelperStart::Start(*made.helper, QStringLiteral(QUANDREL_WIN32HELPER),
                          {QString::fromUtf8(title)})) {
    qWarning("the helper did not start: %s", qPrintable(made.helper->errorString()));
    return 0;
  }
  QProcess& helper = *made.helper;
  QString line;
  // The helper prints its window's handle in decimal; a blank line leaves the string empty and the
  // wait goes on.
  if (!WaitFor(
          [&] {
            if (helper.canReadLine()) line = QString::fromLatin1(helper.readLine()).trimmed();
            return !line.isEmpty();
          },
          ScaledMs(20000))) {
    qWarning("the helper gave no window");
    return 0;
  }
  made.window = HandleOf(line.toUInt());
  const HWND window = made.window;
  // Stored before the wait below, so that Stop also ends a helper whose window never became
  // visible. Such a window still uses up its number.
  made_.push_back(std::move(made));
  if (!WaitFor([&] { return IsWindowVisible(window) != FALSE; })) {
    qWarning("%s was not shown", title.constData());
    return 0;
  }
  return static_cast<int>(made_.size());
}

// The send returns once the helper has handled WM_CLOSE; the wait then confirms that the handle is
// gone. For a window closed earlier that holds at once.
bool WineTestDesktop::Close(int window) {
  const HWND handle = Window(window);
  SendMessageW(handle, WM_CLOSE, 0, 0);
  return WaitFor([&] { return IsWindow(handle) == FALSE; });
}

bool WineTestDesktop::Activate(int window) {
  return SetForegroundWindow(Window(window)) != FALSE;
}

bool WineTestDesktop::Active(int window) {
  return GetForegroundWindow() == Window(window);
}

// IsIconic comes first, so xprop runs only for a window the system already calls minimized. A
// nullopt from WmState does not equal 3 and counts as not minimized.
bool WineTestDesktop::Minimized(int window) {
  const HWND handle = Window(window);
  // The window manager's late answer to an earlier request would otherwise change the window
  // again after the test saw it settled.
  return IsIconic(handle) != FALSE && (!x_.Ready() || x_.WmState(XWitness::XWindowOf(handle)) == 3);
}

std::optional<QRect> WineTestDesktop::Frame(int window) {
  const HWND handle = Window(window);
  RECT rect{};
  if (GetWindowRect(handle, &rect) == FALSE) return std::nullopt;
  const POINT offset = VisibleFrame::Offset(rect, DwmFrame::ExtendedBounds(handle));
  // Only the place is shifted: a rectangle from 140 to 460 with an offset of 7 gives left 147 and
  // still width 320.
  return QRect(rect.left + offset.x, rect.top + offset.y, rect.right - rect.left,
               rect.bottom - rect.top);
}

QString WineTestDesktop::Owner() const {
  return QStringLiteral("quandrel-win32helper.exe");
}

std::optional<TestDesktop::CommandLine> WineTestDesktop::CommandLineRun() const {
  return CommandLine{};
}
