#pragma once
// A headless sway as the contract's desktop (TestDesktop): toplevels of the Wayland-native helper
// client, with sway's IPC as the witness of where they are and which has the focus, and the
// protocol log of this process's connections as the witness of what the program asked of them.
// sway has no minimized state and lets no client move another's window: its table says what
// the form gives there instead.

#include <QMap>
#include <memory>

#include "TestDesktop.h"

class ProtocolLog;
class WlWindowHelper;

class SwayTestDesktop final : public TestDesktop {
 public:
  explicit SwayTestDesktop(const ProtocolLog& log);
  ~SwayTestDesktop() override;

  const Table& Can() const override;
  bool Start() override;
  void Stop() override;
  bool FormShown() override;
  int Make(const QByteArray& title) override;
  bool Close(int window) override;
  bool Activate(int window) override;
  bool Active(int window) override;
  // Never: sway keeps no such state.
  bool Minimized(int window) override;
  std::optional<QRect> Frame(int window) override;
  bool RoundTrip() override;
  QString Owner() const override;
  std::optional<CommandLine> CommandLineRun() const override;
  qint64 Mark() const override;
  // The requests on foreign toplevel handles, but the destroy of one whose toplevel has closed.
  std::optional<QList<QByteArray>> WindowRequestsSince(qint64 mark) const override;

 private:
  const ProtocolLog& log_;
  std::unique_ptr<WlWindowHelper> helper_;
  // The helper's numbers, and the titles sway knows the windows by.
  QMap<int, QString> titles_;
};
