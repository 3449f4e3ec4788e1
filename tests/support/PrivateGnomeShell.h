#pragma once
// A headless GNOME Shell of the test's own (gnome-shell --headless --wayland, XWayland on
// demand), on session and system buses of its own, with HOME and every XDG directory in a
// private tree, gone with this object or the test. With extension programs, Quandrel's
// extension is installed in its data directory and enabled before the start, letting those
// programs (absolute paths) call it; without any, no extension is there.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PrivateGnomeShell {
 public:
  explicit PrivateGnomeShell(const QStringList& extensionPrograms = {});
  ~PrivateGnomeShell();
  PrivateGnomeShell(const PrivateGnomeShell&) = delete;
  PrivateGnomeShell& operator=(const PrivateGnomeShell&) = delete;

  bool Ready() const { return error_.isEmpty(); }
  const QString& Error() const { return error_; }
  QString WaylandDisplay() const;
  QString BusAddress() const;
  // XWayland's display (":N"), started on demand by the first X11 client.
  const QString& XDisplay() const { return xDisplay_; }
  // Points this process's environment at it: Wayland, the bus, a runtime directory of its own.
  void Enter() const;
  // Ends the shell at once, as a crash would.
  void Kill();

 private:
  bool StartBus(QProcess& bus, const QString& path);

  QTemporaryDir dir_;
  QProcess systemBus_;
  QProcess sessionBus_;
  QProcess shell_;
  QString xDisplay_;
  QString error_;
};
