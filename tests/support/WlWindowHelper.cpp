/*
 * Runs the Wayland helper as a child process and drives it by text commands. The constructor
 * starts it and the destructor ends it; in between, creating, renaming, destroying and syncing
 * each send one line through Command() and judge success by the "ok" in the answer.
 */
#include "WlWindowHelper.h"

#include <QDeadlineTimer>

#include "ChildProcess.h"
#include "HelperExchange.h"
#include "Wait.h"

WlWindowHelper::WlWindowHelper() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  TieToTest(process_);
  process_.start(QStringLiteral(QUANDREL_WLHELPER),
                 {QString::number(HelperExchange::HelperLimitMs())});
  // Started means that the process runs and has answered a first command; when it did not start,
  // no command is sent.
  started_ = process_.waitForStarted(ScaledMs(10000)) && Command("pid").startsWith("ok");
}

WlWindowHelper::~WlWindowHelper() {
  if (process_.state() == QProcess::NotRunning) return;
  // The helper sees end of input and can leave by itself; it is killed only after the scaled three
  // seconds.
  process_.closeWriteChannel();
  if (!process_.waitForFinished(ScaledMs(3000))) {
    process_.kill();
    process_.waitForFinished(ScaledMs(3000));
  }
}

QByteArray WlWindowHelper::Command(const QByteArray& line) {
  // A window is answered for once the compositor has shown it, or once the helper has given up
  // on that, which it does within the limit it was started with.
  return exchange_.Exchange(process_, line, QDeadlineTimer(HelperExchange::AnswerMs()),
                            lastAnswer_);
}

int WlWindowHelper::Create(const QByteArray& utf8Title) {
  // Percent-encoding keeps spaces and line breaks of a title from splitting the command: "a b"
  // travels as "a%20b". An answer "ok 7" gives 7; text that is no number gives 0.
  const QByteArray answer = Command("create " + utf8Title.toPercentEncoding());
  return answer.startsWith("ok ") ? answer.mid(3).toInt() : 0;
}

bool WlWindowHelper::Rename(int window, const QByteArray& utf8Title) {
  return Command("rename " + QByteArray::number(window) + ' ' + utf8Title.toPercentEncoding())
      .startsWith("ok");
}

bool WlWindowHelper::Destroy(int window) {
  return Command("destroy " + QByteArray::number(window)).startsWith("ok");
}

bool WlWindowHelper::Sync() {
  return Command("sync") == "ok";
}
