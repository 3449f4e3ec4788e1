#pragma once
// A headless sway of the test's own, for what the shared one must not suffer (being killed
// under the program). sway refuses to run as root, so it runs as an unprivileged user (uid
// 65534 unless QUANDREL_WAYLAND_UID says otherwise) in a runtime directory of that user's; the
// test reaches its socket by its full path. It goes away with this object, or with the test.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateCompositor {
 public:
  // config: lines added to the compositor's configuration (an output's mode and scale, say).
  explicit PrivateCompositor(const QByteArray& config = QByteArray());
  ~PrivateCompositor();
  PrivateCompositor(const PrivateCompositor&) = delete;
  PrivateCompositor& operator=(const PrivateCompositor&) = delete;

  bool Ready() const { return ready_; }
  QString Error() const { return error_; }
  // For WAYLAND_DISPLAY: the socket's full path.
  QString Socket() const;
  // For SWAYSOCK: its IPC socket's full path; empty when there is none.
  QString IpcSocket() const;
  // Kills the compositor outright, as a crash would end it.
  void Kill();
  // The compositor's process, for a test that stops it.
  qint64 Pid() const { return process_.processId(); }

 private:
  QTemporaryDir dir_;
  QProcess process_;
  bool ready_ = false;
  QString error_;
};
