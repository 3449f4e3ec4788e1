/*
 * Runs the desktop contract against a real X server: a helper client makes and destroys the
 * windows, and a second connection asks the server what became of them. Start() creates both, and
 * the window calls use them unchecked, so they need a successful Start() with no Stop() since. The
 * int that names a window is its X id, cast back to unsigned for each call. Make() and Close()
 * wait until the manager has caught up, while Active(), Minimized() and Frame() take a single
 * look.
 */
#include "X11TestDesktop.h"

#include <QtGlobal>
#include <algorithm>
#include <vector>

#include "ManagerRules.h"
#include "Wait.h"
#include "WindowHelper.h"
#include "XProbe.h"
#include "platform/WinApi.h"

namespace {

using Effect = TestDesktop::Effect;
using Box = TestDesktop::Box;

// Every command as the classic functions give it on X11, under every manager of the tests.
const TestDesktop::Table kX11{
    .listed = {{Effect::kActivated, Box::kNone, 0, std::nullopt},
               {Effect::kMinimized, Box::kNone, 0, std::nullopt},
               {Effect::kMinimized, Box::kNone, 0, std::nullopt},
               {Effect::kMoved, Box::kNone, 0, std::nullopt}},
    .closed = {{Effect::kNothing, Box::kNone, 0, ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kNone, 0, ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kClose, ERROR_INVALID_WINDOW_HANDLE,
                ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kMove, 0, ERROR_INVALID_WINDOW_HANDLE}},
    .popupMenu = true};

}  // namespace

X11TestDesktop::X11TestDesktop() : X11TestDesktop(QByteArray()) {}

X11TestDesktop::X11TestDesktop(const QByteArray& display) : display_(display) {}

X11TestDesktop::~X11TestDesktop() = default;

const TestDesktop::Table& X11TestDesktop::Can() const {
  return kX11;
}

bool X11TestDesktop::Start() {
  const QByteArray previous = qgetenv("DISPLAY");
  // The probe connects to $DISPLAY as it is constructed, so the variable has to name the chosen
  // server before this pair is made. An empty display_ leaves the caller's variable in force.
  if (!display_.isEmpty()) qputenv("DISPLAY", display_);
  helper_ = std::make_unique<WindowHelper>();
  probe_ = std::make_unique<XProbe>();
  qputenv("DISPLAY", previous);
  if (!helper_->Started()) {
    qWarning("the helper client did not start: %s", helper_->LastAnswer().constData());
    return false;
  }
  if (!probe_->Connected()) {
    qWarning("no X display for the probe");
    return false;
  }
  return true;
}

void X11TestDesktop::Stop() {
  helper_.reset();
  probe_.reset();
}

int X11TestDesktop::Make(const QByteArray& title) {
  const quint32 window = helper_->CreateTitled(title);
  if (window == 0) {
    qWarning("helper: %s", helper_->LastAnswer().constData());
    return 0;
  }
  if (!WaitFor([&] { return probe_->Managed(window); })) {
    qWarning("the window manager did not take in %s", title.constData());
    return 0;
  }
  return static_cast<int>(window);
}

bool X11TestDesktop::Close(int window) {
  const auto id = static_cast<quint32>(window);
  if (!helper_->Destroy(id)) return false;
  // Gone, and off the manager's client list.
  return WaitFor([&] {
    const std::vector<quint32> clients = probe_->ClientList();
    return !probe_->Exists(id) && std::find(clients.begin(), clients.end(), id) == clients.end();
  });
}

bool X11TestDesktop::Activate(int window) {
  // Not every manager gives a new window the focus or the top; a pager's request it follows.
  return probe_->RequestActive(static_cast<quint32>(window));
}

bool X11TestDesktop::Active(int window) {
  const auto id = static_cast<quint32>(window);
  // Both have to agree: with B active but A still stacked above it, neither window counts as
  // active.
  return probe_->ActiveWindow() == id && probe_->TopClient() == id;
}

bool X11TestDesktop::Minimized(int window) {
  const auto id = static_cast<quint32>(window);
  // Compares two truths and does not simply ask for viewable: where minimized windows are unmapped
  // both sides must be false, where they stay mapped both must be true.
  return probe_->WmState(id) == IcccmState::Iconic &&
         probe_->Viewable(id) == ManagerRules::KeepsMinimizedWindowsMapped();
}

std::optional<QRect> X11TestDesktop::Frame(int window) {
  return probe_->OuterGeometry(static_cast<quint32>(window));
}

QPoint X11TestDesktop::Landing(const QPoint& target) const {
  if (!ManagerRules::KeepsMovedWindowsWhollyOnScreen()) return target;
  // Only negative coordinates change: (-40, 25) lands at (0, 25), while a target past the right or
  // bottom edge is returned as it is.
  return QPoint(std::max(0, target.x()), std::max(0, target.y()));
}

QString X11TestDesktop::Owner() const {
  return QStringLiteral("quandrel-winhelper");
}

std::optional<TestDesktop::CommandLine> X11TestDesktop::CommandLineRun() const {
  CommandLine line;
  if (!display_.isEmpty()) {
    line.environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display_));
  }
  return line;
}
