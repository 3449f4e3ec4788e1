#pragma once
// The line exchange both helper clients speak: one command line out, one answer line back within
// the deadline. Each command goes out behind a tag of its own (see HelperTag) and only the answer
// behind that tag counts: the late answer to a command given up is dropped, never taken for the
// answer to the next one.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>

class HelperExchange {
 public:
  // How long a test waits for a helper's answer (10 s, scaled as every limit of the tests).
  static int AnswerMs();
  // The most a helper may spend on one command before it answers, failure included: well within
  // AnswerMs, so that the test is still waiting when the answer comes.
  static int HelperLimitMs();

  // The answer, trimmed and without its tag; empty when the helper is not running or gave none
  // in time. lastAnswer gets the answer or says what went wrong.
  QByteArray Exchange(QProcess& process, const QByteArray& line, QDeadlineTimer deadline,
                      QByteArray& lastAnswer);

 private:
  quint64 sent_ = 0;
};
