// A sway of the test's own that stops answering (SIGSTOP) under the window services: a rebuild
// comes back after the round trip's deadline with what sway told before, says on stderr what did
// not answer, and lists again once sway runs on; a start meanwhile gives up instead of hanging.
// The stall is longer than the deadline taken twice, and the test asserts that each answer came
// before sway was let go on.

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PrivateCompositor.h"
#include "ProtocolLog.h"
#include "ScopeExit.h"
#include "Wait.h"
#include "WlWindowHelper.h"
#include "platform/wayland/WlConnection.h"
#include "platform/wayland/wlroots/WaylandBackend.h"
#include "platform/wayland/wlroots/WlToplevels.h"
#include "platform/wayland/wlroots/WlrootsCompositor.h"

namespace {

// Longer than a rebuild and a start that each wait the whole deadline, with room to spare for a
// slow machine.
int StallMs() {
  return 2 * WlConnection::kAnswerMs + ScaledMs(5000);
}

std::vector<std::string> Listed(WaylandBackend& backend) {
  std::vector<HWND> handles;
  backend.List([&](HWND window) {
    handles.push_back(window);
    return true;
  });
  std::vector<std::string> titles;
  for (const HWND window : handles) {
    std::string title;
    backend.Title(window, 255, title);
    titles.push_back(title);
  }
  return titles;
}

bool Holds(const std::vector<std::string>& titles, const std::string& title) {
  return std::find(titles.begin(), titles.end(), title) != titles.end();
}

}  // namespace

class WlStallTest : public QObject {
  Q_OBJECT

 private slots:
  void aStoppedCompositorCostsTheDeadlineNotTheStall();
};

void WlStallTest::aStoppedCompositorCostsTheDeadlineNotTheStall() {
  ProtocolLog log;
  QVERIFY(log.Started());
  PrivateCompositor compositor;
  QVERIFY2(compositor.Ready(), qPrintable(compositor.Error()));
  const QByteArray sharedDisplay = qgetenv("WAYLAND_DISPLAY");
  const QByteArray sharedIpc = qgetenv("SWAYSOCK");
  ScopeExit shared([&] {
    qputenv("WAYLAND_DISPLAY", sharedDisplay);
    qputenv("SWAYSOCK", sharedIpc);
  });
  qputenv("WAYLAND_DISPLAY", compositor.Socket().toLocal8Bit());
  qputenv("SWAYSOCK", compositor.IpcSocket().toLocal8Bit());
  std::unique_ptr<WlToplevels> windows = WlToplevels::Open();
  QVERIFY(windows);
  // As the program chooses it: sway's IPC, stopped with the compositor, is asked too.
  std::unique_ptr<WaylandBackend> chosen = WlrootsCompositor::Backend(std::move(windows));
  WaylandBackend& backend = *chosen;
  log.ConnectionsMade();
  WlWindowHelper helper;
  QVERIFY(helper.Started());
  QVERIFY(helper.Create("Before the stall") != 0);
  QVERIFY(WaitFor([&] { return Holds(Listed(backend), "Before the stall"); }, ScaledMs(30000)));

  const auto pid = static_cast<pid_t>(compositor.Pid());
  QCOMPARE(::kill(pid, SIGSTOP), 0);
  std::atomic<bool> continued = false;
  std::thread resume([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(StallMs()));
    continued = true;
    ::kill(pid, SIGCONT);
  });
  ScopeExit joined([&] {
    resume.join();
    ::kill(pid, SIGCONT);
  });

  qint64 mark = log.Mark();
  QElapsedTimer timer;
  timer.start();
  const std::vector<std::string> stalled = Listed(backend);
  const qint64 rebuildMs = timer.elapsed();
  QVERIFY2(!continued, qPrintable(QStringLiteral("the rebuild took %1 ms").arg(rebuildMs)));
  QVERIFY(Holds(stalled, "Before the stall"));
  QVERIFY2(log.OtherLinesSince(mark).contains("Quandrel: the compositor did not answer within 5 s"),
           log.OtherLinesSince(mark).constData());

  // A start meanwhile: no window list, and said so, before sway runs on.
  mark = log.Mark();
  timer.restart();
  QVERIFY(!WlToplevels::Open());
  const qint64 startMs = timer.elapsed();
  QVERIFY2(!continued, qPrintable(QStringLiteral("the start took %1 ms").arg(startMs)));
  QVERIFY2(log.OtherLinesSince(mark).contains("did not answer within 5 s"),
           log.OtherLinesSince(mark).constData());

  QVERIFY(WaitFor([&] { return continued.load(); }, StallMs() + ScaledMs(10000)));
  QVERIFY(helper.Create("After the stall") != 0);
  QVERIFY(WaitFor(
      [&] {
        const std::vector<std::string> titles = Listed(backend);
        return Holds(titles, "After the stall") && Holds(titles, "Before the stall");
      },
      ScaledMs(30000)));
}

QTEST_GUILESS_MAIN(WlStallTest)
#include "WlStallTest.moc"
