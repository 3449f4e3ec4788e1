/*
 * Reuses the X11 desktop on the X server of a private desktop and replaces what differs there.
 * Activation can go through a function the test supplies, which is given a title, so Make()
 * records each title under the window's id and Stop() forgets them. A protocol log, if there is
 * one, is read from a Mark() onwards to tell which requests a command sent. Active() and
 * Minimized() ask less than on plain X11: neither stacking nor viewability counts.
 */
#include "XWaylandTestDesktop.h"

#include <utility>

#include "PrivateDesktop.h"
#include "ProtocolLog.h"
#include "XProbe.h"
#include "platform/WinApi.h"

namespace {

using Effect = TestDesktop::Effect;
using Box = TestDesktop::Box;

// Every command as on X11: the desktop minimizes and moves any window it lists.
const TestDesktop::Table kListsEveryWindow{
    .listed = {{Effect::kActivated, Box::kNone, 0, std::nullopt},
               {Effect::kMinimized, Box::kNone, 0, std::nullopt},
               {Effect::kMinimized, Box::kNone, 0, std::nullopt},
               {Effect::kMoved, Box::kNone, 0, std::nullopt}},
    .closed = {{Effect::kNothing, Box::kNone, 0, ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kNone, 0, ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kClose, ERROR_INVALID_WINDOW_HANDLE,
                ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kMove, 0, ERROR_INVALID_WINDOW_HANDLE}},
    // A popup menu opened there by a synthesized right click takes no synthesized click on Qt
    // 6.8's Wayland client: the popup's rows run where the test can give them.
    .popupMenu = false,
    .movesFarOffTheScreen = true};

}  // namespace

// The log is kept as a plain pointer, so it must outlive this object; it may be null.
XWaylandTestDesktop::XWaylandTestDesktop(const PrivateDesktop& desktop, const ProtocolLog* log,
                                         const QByteArray& windowInterface, Activator activate)
    : X11TestDesktop(desktop.XDisplay().toLocal8Bit()),
      log_(log),
      windowInterface_(windowInterface),
      activate_(std::move(activate)) {}

const TestDesktop::Table& XWaylandTestDesktop::Can() const {
  return kListsEveryWindow;
}

int XWaylandTestDesktop::Make(const QByteArray& title) {
  const int window = X11TestDesktop::Make(title);
  if (window != 0) titles_.insert(window, title);
  return window;
}

void XWaylandTestDesktop::Stop() {
  X11TestDesktop::Stop();
  titles_.clear();
}

bool XWaylandTestDesktop::Activate(int window) {
  // Without a supplied function the request goes through X as a pager's. The function gets an
  // empty title for a window that has no entry in titles_.
  return activate_ ? activate_(titles_.value(window)) : X11TestDesktop::Activate(window);
}

bool XWaylandTestDesktop::Active(int window) {
  return Probe().ActiveWindow() == static_cast<quint32>(window);
}

bool XWaylandTestDesktop::Minimized(int window) {
  return Probe().WmState(static_cast<quint32>(window)) == IcccmState::Iconic;
}

QPoint XWaylandTestDesktop::Landing(const QPoint& target) const {
  return target;
}

qint64 XWaylandTestDesktop::Mark() const {
  return log_ != nullptr ? log_->Mark() : 0;
}

std::optional<QList<QByteArray>> XWaylandTestDesktop::WindowRequestsSince(qint64 mark) const {
  // Without a log nothing can be said, which differs from an empty list: that one says no matching
  // request was logged.
  if (log_ == nullptr) return std::nullopt;
  QList<QByteArray> names;
  for (const ProtocolLog::Message& message : log_->Since(mark)) {
    // Messages received and those of other interfaces are passed over, and destroy is not
    // reported: after set_minimized and destroy on the interface the list holds set_minimized
    // alone.
    if (message.sent && message.interface == windowInterface_ && message.name != "destroy") {
      names.append(message.name);
    }
  }
  return names;
}

std::optional<TestDesktop::CommandLine> XWaylandTestDesktop::CommandLineRun() const {
  std::optional<CommandLine> line = X11TestDesktop::CommandLineRun();
  // The base returns a value on every path, so the optional is dereferenced without a check.
  line->handlesPerRun = true;
  return line;
}
