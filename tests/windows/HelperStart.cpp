#include "HelperStart.h"

#include <QtGlobal>

#include "Wait.h"

bool HelperStart::Start(QProcess& process, const QString& program, const QStringList& arguments) {
  constexpr int kTries = 3;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    process.start(program, arguments);
    if (process.waitForStarted(ScaledMs(10000))) return true;
    qWarning("start %d of %d of %s failed: %s", attempt, kTries, qPrintable(program),
             qPrintable(process.errorString()));
    // A start that timed out may still come up: it is not taken for a failure to start.
    if (process.error() != QProcess::FailedToStart) return false;
  }
  return false;
}
