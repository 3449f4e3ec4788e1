/*
 * Ties child processes to the life of the test: TieToTest has QProcess run DieWithParent in the
 * forked child, and RunOnDisplay does this for a command it waits for.
 */
#include "ChildProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "Wait.h"

void DieWithParent(pid_t parent, int signal) {
  if (prctl(PR_SET_PDEATHSIG, signal) != 0) {
    _exit(127);
  }
  // The parent may have ended between the fork and the call above, leaving no one to signal us.
  if (getppid() != parent) {
    _exit(127);
  }
}

void TieToTest(QProcess& process) {
  // Read in the test itself; inside the modifier getpid() would give the child's own id.
  const pid_t parent = getpid();
  process.setChildProcessModifier([parent] { DieWithParent(parent, SIGKILL); });
}

int RunOnDisplay(const QString& program, const QString& display, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  process.setProcessEnvironment(environment);
  TieToTest(process);
  process.start(program, arguments);
  if (!process.waitForFinished(ScaledMs(30000))) {
    process.kill();
    // kill() only sends the signal; this waits for the end.
    process.waitForFinished();
    return -1;
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
