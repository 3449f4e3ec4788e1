#include "QuandrelProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <set>

#include "ChildProcess.h"
#include "PrivateDisplay.h"
#include "Wait.h"

namespace {

constexpr char kMainTitle[] = "Window Manager";
constexpr char kBoxCaption[] = "Quandrel";
// How long an activation request is given before it is sent again.
constexpr int kActivateRetryMs = 500;

}  // namespace

QuandrelProcess::QuandrelProcess(PrivateDisplay& display, const QString& configHome)
    : display_(display), configHome_(configHome) {
  QFile::setPermissions(runtime_.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QuandrelProcess::~QuandrelProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished();
  }
}

quint32 QuandrelProcess::Start() {
  const int timeoutMs = ScaledMs(30000);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_.Name());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome_);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(extra_);
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.setStandardOutputFile(QProcess::nullDevice());
  TieToTest(process_);
  process_.start(QStringLiteral(QUANDREL_PROGRAM), {});
  if (!process_.waitForStarted(timeoutMs)) {
    return 0;
  }
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
    for (quint32 window : display_.ClientsTitled(kMainTitle)) {
      // Shown, a window is taken as up once its frame is known: a request a test sends about
      // its outer rectangle before that would miss the frame.
      const std::optional<IcccmState> state = display_.WmState(window);
      if ((state == IcccmState::Normal && display_.Framed(window)) || state == IcccmState::Iconic) {
        window_ = window;
        return window_;
      }
    }
    process_.waitForFinished(10);
    output_ += process_.readAllStandardError();
  }
  return 0;
}

bool QuandrelProcess::Exit() {
  return PressKeys(window_, QStringLiteral("alt+x"));
}

bool QuandrelProcess::PressKeys(quint32 window, const QString& keys) {
  // Activated as a pager does it, since xdotool stamps its request 0 and mutter may then let it
  // pass unheeded; a request that reaches the manager before it has taken the window in is
  // dropped, so it goes again until the window is active. Activated, a window may not hold the
  // keyboard yet: a manager that focuses its frame first leaves the client to take the focus when
  // asked (WM_TAKE_FOCUS), and keys pressed in between go to the frame. So the input focus is set
  // on the window itself, and both are asked for again until the focus is seen there (a manager
  // busy with a window it has just placed may hand the focus on once more, as marco once did).
  const QDeadlineTimer deadline(DeadlineMs());
  const QString id = QString::number(window);
  const char* missing = "the window did not become active";
  while (true) {
    if (!display_.Active(window)) {
      if (!display_.RequestActive(window)) {
        missing = "the window is gone";
        break;
      }
      WaitFor([&] { return display_.Active(window); }, ScaledMs(kActivateRetryMs));
    }
    if (display_.Active(window)) {
      missing = "the window did not take the input focus";
      display_.Xdotool({QStringLiteral("windowfocus"), id});
      if (WaitFor([&] { return display_.HoldsInputFocus(window); }, ScaledMs(kActivateRetryMs))) {
        return display_.Xdotool({QStringLiteral("key"), keys}) == 0;
      }
    }
    if (deadline.hasExpired()) break;
  }
  qWarning("cannot press %s on window %u: %s", qPrintable(keys), window, missing);
  return false;
}

int QuandrelProcess::Finish(int* boxes) {
  std::set<quint32> seen;
  const QDeadlineTimer deadline(ScaledMs(60000));
  while (process_.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    for (quint32 box : display_.ClientsTitled(kBoxCaption)) {
      if (seen.count(box) != 0 || display_.WmState(box) != IcccmState::Normal) {
        continue;
      }
      seen.insert(box);
      // Enter presses the box's one button; the box is gone before the next is looked for.
      PressKeys(box, QStringLiteral("Return"));
      while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning &&
             display_.WmState(box) == IcccmState::Normal) {
        process_.waitForFinished(10);
        output_ += process_.readAllStandardError();
      }
    }
    process_.waitForFinished(10);
    output_ += process_.readAllStandardError();
  }
  if (boxes != nullptr) {
    *boxes = static_cast<int>(seen.size());
  }
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished();
    return -1;
  }
  output_ += process_.readAllStandardError();
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

bool QuandrelProcess::KillAfter(int ms) {
  if (process_.state() == QProcess::NotRunning || process_.waitForFinished(ms)) {
    return true;
  }
  process_.kill();
  process_.waitForFinished();
  return false;
}

int QuandrelProcess::ExitCode() const {
  return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit
             ? process_.exitCode()
             : -1;
}

QString QuandrelProcess::Ending() const {
  if (process_.state() != QProcess::NotRunning) {
    return QStringLiteral("still running");
  }
  // A process ended by a signal leaves the signal's number as its exit code.
  return process_.exitStatus() == QProcess::NormalExit
             ? QStringLiteral("status %1").arg(process_.exitCode())
             : QStringLiteral("signal %1").arg(process_.exitCode());
}

QByteArray QuandrelProcess::Output() {
  output_ += process_.readAllStandardError();
  return output_;
}
