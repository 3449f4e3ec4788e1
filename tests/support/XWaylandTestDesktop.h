#pragma once
// A private headless Wayland desktop that lists every window (KWin, GNOME Shell) as the
// contract's desktop (TestDesktop): windows of the X11 helper client through XWayland, which the
// desktop manages as their window manager there too, so that the X server is the independent
// witness of what it made of them. A desktop whose backend acts on windows through Wayland
// requests gives the protocol log of this process's connections and the interface of its
// windows' objects, the witness of what went out.

#include <QByteArray>
#include <QMap>
#include <functional>

#include "X11TestDesktop.h"

class PrivateDesktop;
class ProtocolLog;

class XWaylandTestDesktop final : public X11TestDesktop {
 public:
  // Activates the window titled so as another program would; whether the desktop took it.
  using Activator = std::function<bool(const QByteArray& title)>;

  // activate: for a desktop that does not follow an X11 pager's activation; empty for one that
  // does.
  XWaylandTestDesktop(const PrivateDesktop& desktop, const ProtocolLog* log = nullptr,
                      const QByteArray& windowInterface = QByteArray(),
                      Activator activate = nullptr);

  const Table& Can() const override;
  int Make(const QByteArray& title) override;
  void Stop() override;
  bool Activate(int window) override;
  // The desktop's active X11 window.
  bool Active(int window) override;
  // Iconic, as the desktop tells its X11 clients.
  bool Minimized(int window) override;
  // The frame's top-left lands on the pixel, partly off the screen too.
  QPoint Landing(const QPoint& target) const override;
  qint64 Mark() const override;
  // The program's own run is a Wayland client of the compositor, which numbers its windows.
  std::optional<CommandLine> CommandLineRun() const override;
  // The requests that went out on the windows' objects, but the destroy of one whose window has
  // gone.
  std::optional<QList<QByteArray>> WindowRequestsSince(qint64 mark) const override;

 private:
  const ProtocolLog* log_;
  QByteArray windowInterface_;
  Activator activate_;
  QMap<int, QByteArray> titles_;
};
