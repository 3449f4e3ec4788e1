/*
 * Holds the parts that private desktops share: starting a bus, waiting for the desktop to come up,
 * pointing the test's environment at it and ending it all. A derived class starts the processes,
 * builds a list of StartNeeds and hands it to WaitForStart, which polls them and writes error_
 * when the start fails. Ready() is true as long as error_ is empty, so a start that fails before
 * that wait must set error_ itself.
 */
#include "PrivateDesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "ChildProcess.h"
#include "Wait.h"

namespace {

constexpr int kBusStartMs = 30000;

}  // namespace

PrivateDesktop::PrivateDesktop(const char* socket) : socket_(socket) {}

// The desktop goes first, while the bus it is a client of still runs.
PrivateDesktop::~PrivateDesktop() {
  Stop(desktop_);
  Stop(sessionBus_);
}

void PrivateDesktop::Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(ScaledMs(5000))) {
    process.kill();
    process.waitForFinished();
  }
}

// With --nofork the daemon stays the process that bus holds, so Stop reaches it. The socket's file
// appearing at path is taken as the sign that it listens.
bool PrivateDesktop::StartBus(QProcess& bus, const QString& path) {
  TieToTest(bus);
  bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  bus.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
             QStringLiteral("--address=unix:path=") + path});
  return bus.waitForStarted(ScaledMs(kBusStartMs)) &&
         WaitFor([&] { return QFile::exists(path); }, ScaledMs(kBusStartMs));
}

// Keeps the last 3000 bytes, not characters; a log that cannot be opened gives an empty text.
QString PrivateDesktop::LogTail(const QString& log) const {
  QFile file(log);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(3000)) : QString();
}

QString PrivateDesktop::WaylandDisplay() const {
  return dir_.path() + QStringLiteral("/runtime/") + QString::fromLatin1(socket_);
}

QString PrivateDesktop::BusAddress() const {
  return QStringLiteral("unix:path=") + dir_.path() + QStringLiteral("/bus");
}

// Changes the environment of the whole test process, so it must come before the connections and
// child processes that are to use this desktop. WAYLAND_DISPLAY is a full path, which is why
// XDG_RUNTIME_DIR can name a different directory. The two variables are removed because they could
// steer a client to another platform or to the shared sway.
void PrivateDesktop::Enter() const {
  qputenv("WAYLAND_DISPLAY", WaylandDisplay().toLocal8Bit());
  qputenv("DBUS_SESSION_BUS_ADDRESS", BusAddress().toLocal8Bit());
  const QString runtime = dir_.path() + QStringLiteral("/client-runtime");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
  qunsetenv("QT_QPA_PLATFORM");
  qunsetenv("SWAYSOCK");
}

void PrivateDesktop::Kill() {
  desktop_.kill();
  desktop_.waitForFinished();
}

// The returned function keeps a reference to connected and a pointer to this, so both must outlive
// the need. The old connection is dropped before each try because connectToBus hands back an
// existing connection of the same name, even a failed one.
PrivateDesktop::StartNeed PrivateDesktop::BusConnection(const QString& busName,
                                                        bool& connected) const {
  return {QStringLiteral("a connection to its session bus"), [this, busName, &connected] {
            if (!connected) {
              QDBusConnection::disconnectFromBus(busName);
              connected = QDBusConnection::connectToBus(BusAddress(), busName).isConnected();
            }
            return connected;
          }};
}

// Shares connected with the need from BusConnection and must not outlive it. While there is no
// connection it answers false without touching the bus interface.
PrivateDesktop::StartNeed PrivateDesktop::BusName(const QString& busName, const bool& connected,
                                                  const QString& name) {
  return {QStringLiteral("the name ") + name + QStringLiteral(" on its bus"),
          [busName, &connected, name] {
            return connected &&
                   QDBusConnection(busName).interface()->isServiceRegistered(name).value();
          }};
}

// The desktop must already be running: a process that is still starting counts as ended here.
bool PrivateDesktop::WaitForStart(std::vector<StartNeed>& needs, int deadlineMs,
                                  const QString& busName, const QString& name, const QString& log) {
  QElapsedTimer clock;
  clock.start();
  bool ended = false;
  const bool up = WaitFor(
      [&] {
        // waitForFinished(0) notices an end that the stored state does not show yet.
        ended = desktop_.state() != QProcess::Running || desktop_.waitForFinished(0);
        // True here only stops the wait early; ended tells this case from a real success.
        if (ended) return true;
        bool all = true;
        for (StartNeed& need : needs) {
          // A need that has held once is not asked again, and the time of that look is kept for
          // the message. The loop does not stop at a need that is missing, so the others get their
          // times too.
          if (need.heldAfterMs < 0 && need.holds()) need.heldAfterMs = clock.elapsed();
          all = all && need.heldAfterMs >= 0;
        }
        return all;
      },
      ScaledMs(deadlineMs));
  QDBusConnection::disconnectFromBus(busName);
  if (!ended && up) return true;
  QStringList missing;
  QStringList held;
  for (const StartNeed& need : needs) {
    if (need.heldAfterMs < 0) {
      missing.append(need.what);
    } else {
      held.append(QStringLiteral("%1 after %2 ms").arg(need.what).arg(need.heldAfterMs));
    }
  }
  // Gives, for example, "X ended after 900 ms; missing: the name N on its bus; had: a connection
  // to its session bus after 240 ms; its log ends: ...".
  error_ =
      (ended ? QStringLiteral("%1 ended after %2 ms").arg(name).arg(clock.elapsed())
             : QStringLiteral("%1 did not come up in %2 ms").arg(name).arg(clock.elapsed())) +
      QStringLiteral("; missing: ") + missing.join(QStringLiteral(", ")) +
      (held.isEmpty() ? QString() : QStringLiteral("; had: ") + held.join(QStringLiteral(", "))) +
      QStringLiteral("; its log ends: ") + LogTail(log);
  return false;
}
