#include "HelperExchange.h"

#include "HelperTag.h"
#include "Wait.h"

int HelperExchange::AnswerMs() {
  return ScaledMs(10000);
}

int HelperExchange::HelperLimitMs() {
  // A quarter of the wait is left for the answer to travel and for a busy machine to run the
  // test again.
  return AnswerMs() * 3 / 4;
}

QByteArray HelperExchange::Exchange(QProcess& process, const QByteArray& line,
                                    QDeadlineTimer deadline, QByteArray& lastAnswer) {
  if (process.state() != QProcess::Running) {
    lastAnswer = "helper not running";
    return {};
  }
  const QByteArray tag = HelperTag::Of(++sent_);
  process.write(tag + ' ' + line + '\n');
  QByteArray dropped;
  while (true) {
    while (process.canReadLine()) {
      QByteArray answer;
      if (HelperTag::Split(process.readLine().trimmed(), answer) == tag) {
        lastAnswer = answer;
        return answer;
      }
      // An answer to a command given up earlier, or a line without a tag.
      dropped = answer;
    }
    if (deadline.hasExpired() || process.state() != QProcess::Running ||
        !process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      if (process.canReadLine()) continue;
      lastAnswer = "no answer to: " + line;
      if (!dropped.isEmpty()) lastAnswer += " (dropped: " + dropped + ')';
      return {};
    }
  }
}
