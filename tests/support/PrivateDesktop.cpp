#include "PrivateDesktop.h"

#include <QDir>
#include <QFile>

#include "ChildProcess.h"
#include "Wait.h"

namespace {

constexpr int kBusStartMs = 30000;

}  // namespace

PrivateDesktop::PrivateDesktop(const char* socket) : socket_(socket) {}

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

bool PrivateDesktop::StartBus(QProcess& bus, const QString& path) {
  TieToTest(bus);
  bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  bus.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
             QStringLiteral("--address=unix:path=") + path});
  return bus.waitForStarted(ScaledMs(kBusStartMs)) &&
         WaitFor([&] { return QFile::exists(path); }, ScaledMs(kBusStartMs));
}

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
