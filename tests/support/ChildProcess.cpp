#include "ChildProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>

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
  const pid_t parent = getpid();
  process.setChildProcessModifier([parent] { DieWithParent(parent, SIGKILL); });
}
