// A KWin that stops answering (SIGSTOP) under the window services: a rebuild comes back after the
// round trip's deadline with what KWin told before, says on stderr what did not answer, and lists
// again once KWin runs on; a start meanwhile gives up instead of hanging. The stall is longer
// than the deadline taken twice, and the test asserts that each answer came before KWin was let
// go on.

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

#include "PrivateKwin.h"
#include "ProtocolLog.h"
#include "ScopeExit.h"
#include "Wait.h"
#include "WlWindowHelper.h"
#include "platform/wayland/WlConnection.h"
#include "platform/wayland/kwin/KwinBackend.h"
#include "platform/wayland/kwin/KwinWindows.h"

namespace {

// Longer than a rebuild and a start that each wait the whole deadline, with room to spare for a
// slow machine.
int StallMs() {
  return 2 * WlConnection::kAnswerMs + ScaledMs(5000);
}

std::vector<std::string> Listed(KwinBackend& backend) {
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

class KwinStallTest : public QObject {
  Q_OBJECT

 private slots:
  void aStoppedKwinCostsTheDeadlineNotTheStall();
};

void KwinStallTest::aStoppedKwinCostsTheDeadlineNotTheStall() {
  ProtocolLog log;
  QVERIFY(log.Started());
  PrivateKwin kwin;
  QVERIFY2(kwin.Ready(), qPrintable(kwin.Error()));
  kwin.Enter();
  std::unique_ptr<KwinWindows> windows = KwinWindows::Open();
  QVERIFY(windows);
  KwinBackend backend(std::move(windows));
  log.ConnectionsMade();
  WlWindowHelper helper;
  QVERIFY(helper.Started());
  QVERIFY(helper.Create("Before the stall") != 0);
  QVERIFY(WaitFor([&] { return Holds(Listed(backend), "Before the stall"); }, ScaledMs(30000)));

  const auto pid = static_cast<pid_t>(kwin.Pid());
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
  QVERIFY2(log.OtherLinesSince(mark).contains("Quandrel: KWin did not answer within 5 s"),
           log.OtherLinesSince(mark).constData());

  // A start meanwhile: no window list, and said so, before KWin runs on.
  mark = log.Mark();
  timer.restart();
  QVERIFY(!KwinWindows::Open());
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

QTEST_GUILESS_MAIN(KwinStallTest)
#include "KwinStallTest.moc"
