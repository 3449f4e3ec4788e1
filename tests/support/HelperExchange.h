#pragma once
// The line exchange both helper clients speak: one command line out, one answer line back within
// the deadline.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>

// The answer, trimmed; empty when the helper is not running or gave none in time. lastAnswer
// gets the answer or says what went wrong.
QByteArray ExchangeLine(QProcess& process, const QByteArray& line, QDeadlineTimer deadline,
                        QByteArray& lastAnswer);
