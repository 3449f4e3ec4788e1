#include "HelperExchange.h"

QByteArray ExchangeLine(QProcess& process, const QByteArray& line, QDeadlineTimer deadline,
                        QByteArray& lastAnswer) {
  if (process.state() != QProcess::Running) {
    lastAnswer = "helper not running";
    return {};
  }
  process.write(line + '\n');
  while (!process.canReadLine()) {
    if (deadline.hasExpired() || process.state() != QProcess::Running ||
        !process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      if (process.canReadLine()) break;
      lastAnswer = "no answer to: " + line;
      return {};
    }
  }
  lastAnswer = process.readLine().trimmed();
  return lastAnswer;
}
