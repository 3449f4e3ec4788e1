#pragma once
// An X server and its window manager as the contract's desktop (TestDesktop): windows of the
// helper client, and the server itself as the witness of what the manager made of them. The
// manager is the pass's (ManagerRules); by default the server is $DISPLAY's.

#include <QByteArray>
#include <memory>

#include "TestDesktop.h"

class WindowHelper;
class XProbe;

class X11TestDesktop : public TestDesktop {
 public:
  X11TestDesktop();
  ~X11TestDesktop() override;

  const Table& Can() const override;
  bool Start() override;
  void Stop() override;
  int Make(const QByteArray& title) override;
  bool Close(int window) override;
  bool Activate(int window) override;
  // The manager's active window, and the top of its stacking order.
  bool Active(int window) override;
  // Iconic, and viewable only where the manager keeps minimized windows mapped.
  bool Minimized(int window) override;
  std::optional<QRect> Frame(int window) override;
  // Where the manager keeps moved frames wholly on the screen, one moved partly off its left or
  // top edge ends at that edge.
  QPoint Landing(const QPoint& target) const override;
  QString Owner() const override;
  std::optional<CommandLine> CommandLineRun() const override;

 protected:
  // The helper and the probe on that X server.
  explicit X11TestDesktop(const QByteArray& display);

  XProbe& Probe() { return *probe_; }

 private:
  QByteArray display_;
  std::unique_ptr<WindowHelper> helper_;
  std::unique_ptr<XProbe> probe_;
};
