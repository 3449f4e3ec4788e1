/*
 * Runs the program once, to its end, inside the constructor; the accessors then only read what
 * that run stored. A run that fails stores nothing, so the status stays at -1 and both outputs
 * stay empty. The static helpers work on printed JSON from any source: ValidJsonArray has python3
 * judge the bytes, and the two finders parse them with Qt.
 */
#include "QuandrelRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

#ifndef _WIN32
#include "ChildProcess.h"
#endif
#include "Wait.h"

QuandrelRun::QuandrelRun(const QStringList& arguments, const QMap<QString, QString>& environment) {
  QProcess process;
  QProcessEnvironment merged = QProcessEnvironment::systemEnvironment();
  for (auto it = environment.begin(); it != environment.end(); ++it) {
    if (it.value().isNull()) {
      // Null and empty differ: a null value takes an inherited variable away, an empty one leaves
      // it set to nothing.
      merged.remove(it.key());
    } else {
      merged.insert(it.key(), it.value());
    }
  }
  process.setProcessEnvironment(merged);
#ifndef _WIN32
  TieToTest(process);
#endif
  process.start(QStringLiteral(QUANDREL_PROGRAM), arguments);
  // A program that could not be started ends up here too, since waitForFinished is then false as
  // well.
  if (!process.waitForFinished(ScaledMs(60000)) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return;
  }
  status_ = process.exitCode();
  out_ = process.readAllStandardOutput();
  err_ = process.readAllStandardError();
}

bool QuandrelRun::ValidJsonArray(const QByteArray& text, QString* problem) {
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import json,sys\n"
                               "d=json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
                               "assert isinstance(d,list), 'not an array'\n")});
  if (!python.waitForStarted()) {
    *problem = QStringLiteral("python3 did not start");
    return false;
  }
  python.write(text);
  // The script reads its input to the end, so without this it would wait until the deadline.
  python.closeWriteChannel();
  if (!python.waitForFinished(ScaledMs(30000)) || python.exitCode() != 0) {
    *problem = QString::fromLocal8Bit(python.readAllStandardError());
    return false;
  }
  return true;
}

QJsonObject QuandrelRun::Record(const QByteArray& json, quint32 handle) {
  // Text that does not parse gives an empty array, and so an empty record.
  for (const QJsonValue& value : QJsonDocument::fromJson(json).array()) {
    if (value[QStringLiteral("handle")].toInteger() == handle) return value.toObject();
  }
  return {};
}

QJsonObject QuandrelRun::RecordTitled(const QByteArray& json, const QString& title) {
  for (const QJsonValue& value : QJsonDocument::fromJson(json).array()) {
    if (value[QStringLiteral("title")].toString() == title) return value.toObject();
  }
  return {};
}
