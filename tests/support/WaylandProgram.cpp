/*
 * Runs the program in an environment built once in the constructor, then lets the test collect its
 * exit code and error output; standard output is discarded.
 */
#include "WaylandProgram.h"

#include <QProcessEnvironment>

#include "ChildProcess.h"
#include "Wait.h"

WaylandProgram::WaylandProgram(const QString& configHome, const QMap<QString, QString>& session,
                               const QString& platform) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  if (!platform.isEmpty()) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  for (auto it = session.begin(); it != session.end(); ++it)
    environment.insert(it.key(), it.value());
  // Set after the session's variables, so configHome wins over an XDG_CONFIG_HOME among them.
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  process_.setProcessEnvironment(environment);
  process_.setStandardOutputFile(QProcess::nullDevice());
  TieToTest(process_);
  process_.start(QStringLiteral(QUANDREL_PROGRAM), {});
}

WaylandProgram::~WaylandProgram() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished();
  }
}

int WaylandProgram::Finish() {
  if (!process_.waitForFinished(ScaledMs(30000)) || process_.exitStatus() != QProcess::NormalExit) {
    return -1;
  }
  return process_.exitCode();
}

QByteArray WaylandProgram::Errors() {
  // Reading takes the bytes out of the process's buffer, so errors_ gathers them and a later call
  // still returns the earlier output.
  errors_ += process_.readAllStandardError();
  return errors_;
}
