/*
 * Turns calls into single text lines for a helper process and reads its answers. Both constructors
 * go through Start, which runs the process with the chosen environment; after that every request
 * passes through Command, which has the exchange carry it out under a deadline and note into
 * lastAnswer_. An answer beginning with "ok" means success, and calls that make windows read the
 * ids from the rest of it.
 */
#include "WindowHelper.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include "ChildProcess.h"
#include "HelperExchange.h"
#include "ManagerRules.h"
#include "Wait.h"

WindowHelper::WindowHelper() {
  Start(QProcessEnvironment::systemEnvironment());
}

WindowHelper::WindowHelper(const QByteArray& display) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display));
  Start(environment);
}

void WindowHelper::Start(const QProcessEnvironment& environment) {
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  TieToTest(process_);
  process_.start(Program(), {});
  // A running process is not enough: the helper must also answer a first sync. The && keeps that
  // command from being sent to a process that did not start.
  started_ = process_.waitForStarted(ScaledMs(10000)) && Command("sync").startsWith("ok");
}

WindowHelper::~WindowHelper() {
  if (process_.state() == QProcess::NotRunning) return;
  // The helper is asked to quit and its input is closed; it is killed only if it outlasts the
  // scaled 3 s.
  process_.write("quit\n");
  process_.closeWriteChannel();
  if (!process_.waitForFinished(ScaledMs(3000))) {
    process_.kill();
    process_.waitForFinished(ScaledMs(3000));
  }
}

QString WindowHelper::Program() {
  return QStringLiteral(QUANDREL_WINHELPER);
}

qint64 WindowHelper::Pid() const {
  return process_.processId();
}

QByteArray WindowHelper::Encode(const QByteArray& value) {
  // Words of a command are separated by spaces and written key=value, so free text must not bring
  // in either sign: "a b=c" goes out as "a%20b%3Dc".
  return value.toPercentEncoding();
}

QByteArray WindowHelper::Command(const QByteArray& line, int timeoutMs) {
  // The limit is scaled here, so callers pass plain milliseconds: with a time scale of 2, the
  // default 10000 waits up to 20 s.
  return exchange_.Exchange(process_, line, QDeadlineTimer(ScaledMs(timeoutMs)), lastAnswer_);
}

bool WindowHelper::Ok(const QByteArray& line) {
  return Command(line).startsWith("ok");
}

quint32 WindowHelper::Id(const QByteArray& line) {
  const QByteArray answer = Command(line);
  // The space is part of the test: a bare "ok" carries no id and gives 0, while "ok 4711" gives
  // 4711.
  if (!answer.startsWith("ok ")) return 0;
  return answer.mid(3).toUInt();
}

quint32 WindowHelper::Create(const Options& options) {
  QByteArray line = "create";
  // An unset title leaves its word out of the line, whereas a set but empty one still sends
  // "net=".
  if (options.netWmName) line += " net=" + Encode(*options.netWmName);
  if (options.wmName) line += " wm=" + Encode(*options.wmName) + " wmtype=" + options.wmNameType;
  line += " map=" + QByteArray(options.mapped ? "1" : "0");
  line += " override=" + QByteArray(options.overrideRedirect ? "1" : "0");
  line += " x=" + QByteArray::number(options.geometry.x()) +
          " y=" + QByteArray::number(options.geometry.y()) +
          " w=" + QByteArray::number(options.geometry.width()) +
          " h=" + QByteArray::number(options.geometry.height());
  line += " gravity=" + QByteArray(options.staticGravity ? "static" : "nw");
  line += " pid=" + QByteArray(options.setPid ? "1" : "0");
  if (!options.minimizable) line += " minimizable=0";
  return Id(line);
}

quint32 WindowHelper::CreateTitled(const QByteArray& utf8Title) {
  Options options;
  options.netWmName = utf8Title;
  return Create(options);
}

quint32 WindowHelper::CreateQt(const QString& title, const QRect& geometry) {
  return Id("qt title=" + Encode(title.toUtf8()) + " x=" + QByteArray::number(geometry.x()) +
            " y=" + QByteArray::number(geometry.y()) + " w=" +
            QByteArray::number(geometry.width()) + " h=" + QByteArray::number(geometry.height()));
}

std::vector<quint32> WindowHelper::CreateMany(int n, const QByteArray& prefix) {
  // Many windows come from one command, hence a longer limit than the default.
  const QByteArray answer =
      Command("count " + QByteArray::number(n) + " prefix=" + Encode(prefix), 60000);
  if (!answer.startsWith("ok ")) return {};
  std::vector<quint32> ids;
  for (const QByteArray& word : answer.mid(3).split(' ')) ids.push_back(word.toUInt());
  return ids;
}

bool WindowHelper::Rename(quint32 window, const QByteArray& utf8Title) {
  return Ok("rename " + QByteArray::number(window) + " net=" + Encode(utf8Title));
}

bool WindowHelper::Map(quint32 window) {
  return Ok("map " + QByteArray::number(window));
}

bool WindowHelper::Withdraw(quint32 window) {
  return Ok("unmap " + QByteArray::number(window));
}

bool WindowHelper::Raise(quint32 window) {
  const QByteArray id = QByteArray::number(window);
  if (ManagerRules::RaisesOnlyTheFocusedWindow() && !Ok("activate " + id)) {
    return false;
  }
  return Ok("raise " + id);
}

bool WindowHelper::Own(quint32 window, const QByteArray& selection) {
  return Ok("own " + QByteArray::number(window) + " selection=" + Encode(selection));
}

bool WindowHelper::Destroy(quint32 window) {
  return Ok("destroy " + QByteArray::number(window));
}

bool WindowHelper::SetClipboard(const QByteArray& utf8Text) {
  return Ok("clipboard text=" + Encode(utf8Text));
}
