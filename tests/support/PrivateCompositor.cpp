/*
 * Starts a headless sway as another user and finds the sockets by which a test reaches it. The
 * constructor does all the work in order: configuration file, runtime directory, clean
 * environment, process, then the wait for both sockets. A step that fails sets error_ and leaves
 * ready_ false, so a test must look at Ready() before it uses a socket path. The paths are worked
 * out from the temporary directory at each call, not stored.
 */
#include "PrivateCompositor.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include "ChildProcess.h"
#include "Wait.h"

PrivateCompositor::PrivateCompositor(const QByteArray& extra) {
  const QString uid = qEnvironmentVariable("QUANDREL_WAYLAND_UID", QStringLiteral("65534"));
  const QString runtime = dir_.path() + QStringLiteral("/runtime");
  const QString config = dir_.path() + QStringLiteral("/sway.conf");
  // The compositor's user reads its configuration here; the runtime directory is its alone.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                         QFile::ExeGroup);
  QFile file(config);
  const QByteArray text = "xwayland disable\n" + extra;
  // A short write counts as a failure too, as sway would otherwise start with part of its
  // configuration.
  if (!dir_.isValid() || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
    error_ = QStringLiteral("cannot write the configuration");
    return;
  }
  // Closing flushes the buffered text, which must be in the file before sway reads it.
  file.close();
  QFile::setPermissions(config,
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
  // The directory is handed over before its permissions are narrowed to the owner, who is by then
  // the compositor's user. Giving a file to another user needs privilege, so this step fails for a
  // test that runs without it and uses a foreign uid.
  const bool made =
      QDir().mkdir(runtime) &&
      ::chown(runtime.toLocal8Bit().constData(), uid.toUInt(), uid.toUInt()) == 0 &&
      QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (!made) {
    error_ = QStringLiteral("cannot make the runtime directory for uid ") + uid;
    return;
  }
  // Built from nothing, so that no variable of the test, such as its own WAYLAND_DISPLAY, reaches
  // sway. PATH is there for setpriv to find sway by its bare name.
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
  environment.insert(QStringLiteral("HOME"), runtime);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
  environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
  environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::MergedChannels);
  TieToTest(process_);
  // The kernel clears the parent-death signal when the uid changes; without "keep" a killed test
  // would leave its compositor running.
  process_.start(
      QStringLiteral("setpriv"),
      {QStringLiteral("--pdeathsig"), QStringLiteral("keep"), QStringLiteral("--reuid=") + uid,
       QStringLiteral("--regid=") + uid, QStringLiteral("--clear-groups"), QStringLiteral("sway"),
       QStringLiteral("-c"), config});
  // The first WaitFor also ends when the process does, so that a sway that fails at once does not
  // cost the whole 30 seconds; that is why state and socket are checked again after it. The IPC
  // socket is waited for last.
  ready_ =
      process_.waitForStarted(ScaledMs(10000)) &&
      WaitFor([&] { return QFileInfo(Socket()).exists() || process_.state() != QProcess::Running; },
              ScaledMs(30000)) &&
      process_.state() == QProcess::Running && QFileInfo(Socket()).exists() &&
      WaitFor([&] { return !IpcSocket().isEmpty(); });
  if (!ready_) error_ = QStringLiteral("sway did not start: ") + process_.readAll();
}

PrivateCompositor::~PrivateCompositor() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(ScaledMs(3000))) {
      process_.kill();
      process_.waitForFinished(ScaledMs(3000));
    }
  }
}

QString PrivateCompositor::Socket() const {
  return dir_.path() + QStringLiteral("/runtime/wayland-1");
}

// The middle of the name varies from run to run, hence the wildcard. Sockets are neither regular
// files nor directories to QDir, so without the System filter the list would be empty.
QString PrivateCompositor::IpcSocket() const {
  const QStringList sockets = QDir(dir_.path() + QStringLiteral("/runtime"))
                                  .entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
  return sockets.isEmpty() ? QString()
                           : dir_.path() + QStringLiteral("/runtime/") + sockets.first();
}

// Waits for the end as well, so that the process is normally gone when the test goes on.
void PrivateCompositor::Kill() {
  process_.kill();
  process_.waitForFinished(ScaledMs(3000));
}
