#pragma once
// A headless KWin of the test's own (kwin_wayland --virtual, with XWayland), on a session bus of
// its own, started as the test's user and gone with this object or the test. By default it
// grants its window list to every client (KWIN_WAYLAND_NO_PERMISSION_CHECKS); with checks it
// keeps its own rule, a desktop file in dataHome/applications naming the client's path.
//
// /usr/bin/kwin_wayland carries a file capability that a container may not exec: a plain copy
// runs instead (KWin finds itself by a name that ends in kwin_wayland).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateKwin {
 public:
  explicit PrivateKwin(bool permissionChecks = false, const QString& dataHome = QString());
  ~PrivateKwin();
  PrivateKwin(const PrivateKwin&) = delete;
  PrivateKwin& operator=(const PrivateKwin&) = delete;

  bool Ready() const { return error_.isEmpty(); }
  const QString& Error() const { return error_; }
  // WAYLAND_DISPLAY for its clients: the socket's full path.
  QString WaylandDisplay() const;
  // DBUS_SESSION_BUS_ADDRESS of its bus.
  QString BusAddress() const;
  // XWayland's display (":N").
  const QString& XDisplay() const { return xDisplay_; }
  // Points this process's environment at it: Wayland, the bus, a runtime directory of its own.
  void Enter() const;
  // Ends KWin at once, as a crash would.
  void Kill();

 private:
  QTemporaryDir dir_;
  QProcess bus_;
  QProcess kwin_;
  QString xDisplay_;
  QString error_;
};
