#pragma once
// One run of the real program from the command line, to its end, as a script runs it: the
// environment given over the test's own, the settings directory of the test's, the exit status
// and both outputs. And the system's own JSON reader as the judge of what --list --json printed.

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

class QuandrelRun {
 public:
  // environment: variables set (a null value removes one) over the test's own environment.
  QuandrelRun(const QStringList& arguments, const QMap<QString, QString>& environment);

  bool Ended() const { return status_ >= 0; }
  // -1 when the program did not end in time or crashed.
  int Status() const { return status_; }
  const QByteArray& Out() const { return out_; }
  const QByteArray& Err() const { return err_; }

  // Whether python3 reads text as one JSON array, its bytes strictly as UTF-8; what it said
  // otherwise goes into *problem.
  static bool ValidJsonArray(const QByteArray& text, QString* problem);
  // The object of the array whose "handle" is handle; empty when there is none.
  static QJsonObject Record(const QByteArray& json, quint32 handle);
  // The first object whose "title" is title; empty when there is none.
  static QJsonObject RecordTitled(const QByteArray& json, const QString& title);

 private:
  int status_ = -1;
  QByteArray out_;
  QByteArray err_;
};
