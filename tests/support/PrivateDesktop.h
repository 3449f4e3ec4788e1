#pragma once
// What every private headless Wayland desktop of a test has, KWin or GNOME Shell: a tree of its
// own, a session bus of its own, the desktop's process, its Wayland socket and XWayland's display,
// and the test's way into it. Everything it starts ends with it or with the test.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <vector>

class PrivateDesktop {
 public:
  virtual ~PrivateDesktop();
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;

  bool Ready() const { return error_.isEmpty(); }
  const QString& Error() const { return error_; }
  // WAYLAND_DISPLAY for its clients: the socket's full path.
  QString WaylandDisplay() const;
  // DBUS_SESSION_BUS_ADDRESS of its bus.
  QString BusAddress() const;
  // XWayland's display (":N").
  const QString& XDisplay() const { return xDisplay_; }
  // Points this process's environment at it: Wayland, the bus, a runtime directory of its own.
  virtual void Enter() const;
  // Ends the desktop at once, as a crash would.
  void Kill();
  // The desktop's process, for a test that stops it.
  qint64 Pid() const { return desktop_.processId(); }

 protected:
  // socket: the Wayland socket's name in the runtime directory.
  explicit PrivateDesktop(const char* socket);
  // Starts a bus daemon listening at path, tied to the test; whether it listens.
  bool StartBus(QProcess& bus, const QString& path);
  // Asks the process to end, and kills it if it does not in time.
  static void Stop(QProcess& process);
  // The desktop's log, for the message of a start that failed.
  QString LogTail(const QString& log) const;

  // One thing the started desktop must hold before it counts as up, and since when it has.
  struct StartNeed {
    QString what;
    std::function<bool()> holds;
    qint64 heldAfterMs = -1;
  };
  // A connection, named busName, to the desktop's session bus, made again at each look until it
  // holds (one made before the bus takes connections stays refused); and a name on that bus.
  StartNeed BusConnection(const QString& busName, bool& connected) const;
  static StartNeed BusName(const QString& busName, const bool& connected, const QString& name);
  // Waits until every need holds or the desktop's process ends, up to deadlineMs (scaled), and
  // drops the bus connection busName; when it did not come up, error_ names the desktop (name),
  // what was missing, what it had when, and the tail of its log.
  bool WaitForStart(std::vector<StartNeed>& needs, int deadlineMs, const QString& busName,
                    const QString& name, const QString& log);

  QTemporaryDir dir_;
  QProcess sessionBus_;
  QProcess desktop_;
  QString xDisplay_;
  QString error_;

 private:
  const char* socket_;
};
