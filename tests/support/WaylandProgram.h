#pragma once
// The real program (QUANDREL_PROGRAM) run as a separate process in a Wayland session, with a
// configuration directory of its own and the session's variables as the test names them; tied
// to the test, and killed with this object if it still runs.

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>

class WaylandProgram {
 public:
  // session: the variables that differ from the test's own (WAYLAND_DISPLAY, DISPLAY, ...);
  // platform: QT_QPA_PLATFORM for the program, empty to leave it unset.
  WaylandProgram(const QString& configHome, const QMap<QString, QString>& session,
                 const QString& platform = QString());
  ~WaylandProgram();
  WaylandProgram(const WaylandProgram&) = delete;
  WaylandProgram& operator=(const WaylandProgram&) = delete;

  qint64 Pid() const { return process_.processId(); }
  // The exit code once it has ended by itself in time; -1 otherwise.
  int Finish();
  // What it wrote to its standard error so far.
  QByteArray Errors();

 private:
  QProcess process_;
  QByteArray errors_;
};
