// Times `Quandrel --list` as a whole process, start to exit, against the peers a script would
// run instead, in the same run and on the same windows: `wmctrl -lp` on a private display with
// openbox at 100 and 1000 windows, and, in a sway session (WAYLAND_DISPLAY, SWAYSOCK and
// QUANDREL_XWAYLAND_DISPLAY, as scripts/wlsession.sh sets them), `swaymsg -t get_tree` at the
// same counts of toplevels made through XWayland. The two commands run in turn, A B A B, and
// each pair gives a ratio, so that a drift of the machine's speed hits both alike. Prints the
// medians and the median ratio.
//
// Target: Quandrel --list at most a quarter of wmctrl -lp's time at 1000 windows. Build it in a
// Release tree for figures that mean anything.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchSession.h"
#include "Median.h"
#include "support/SwayProbe.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XProbe.h"

namespace {

constexpr int kHelpers = 4;
constexpr int kRuns = 21;
constexpr int kSwayBatch = 10;
constexpr double kMaxRatioAt1000 = 0.25;

struct Timing {
  double ms = -1;
  int lines = 0;  // what the run printed, to see that it listed the windows
};

// One whole run, from the start of the process to its exit, its output counted and dropped.
Timing Time(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    return {};
  }
  Timing timing;
  timing.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  timing.lines = static_cast<int>(process.readAllStandardOutput().count('\n'));
  return timing;
}

struct Pair {
  double ours = -1;
  double peer = -1;
  double ratio = -1;
  int ourLines = 0;
  int peerLines = 0;
};

// A warm-up of each, then kRuns of each in turn.
Pair Compare(const QStringList& peer, const QProcessEnvironment& environment) {
  const QString quandrel = QStringLiteral(QUANDREL_PROGRAM);
  const QStringList list{QStringLiteral("--list")};
  Time(quandrel, list, environment);
  Time(peer.front(), peer.mid(1), environment);
  std::vector<double> ours, theirs, ratios;
  Pair pair;
  for (int i = 0; i < kRuns; ++i) {
    const Timing a = Time(quandrel, list, environment);
    const Timing b = Time(peer.front(), peer.mid(1), environment);
    if (a.ms < 0 || b.ms < 0) return {};
    ours.push_back(a.ms);
    theirs.push_back(b.ms);
    ratios.push_back(a.ms / b.ms);
    pair.ourLines = a.lines;
    pair.peerLines = b.lines;
  }
  pair.ours = Median(ours);
  pair.peer = Median(theirs);
  pair.ratio = Median(ratios);
  return pair;
}

// Makes windows until there are `target` of the benchmark's, in batches shared among the helpers;
// each batch once the one before has come (shown() answers when it has).
bool MakeWindows(std::vector<std::unique_ptr<WindowHelper>>& helpers, int& made, int target,
                 int batchSize, const std::function<bool(int)>& shown) {
  for (std::size_t i = 0; made < target; ++i) {
    const int batch = std::min(batchSize, target - made);
    const auto ids = helpers[i % helpers.size()]->CreateMany(
        batch, "Bench window " + QByteArray::number(made) + " ");
    if (ids.size() != static_cast<std::size_t>(batch)) return false;
    made += batch;
    if (!shown(made)) return false;
  }
  return true;
}

std::vector<std::unique_ptr<WindowHelper>> HelpersOn(const QByteArray& display) {
  const QByteArray previous = qgetenv("DISPLAY");
  qputenv("DISPLAY", display);
  std::vector<std::unique_ptr<WindowHelper>> helpers;
  if (!StartHelpers(kHelpers, helpers)) helpers.clear();
  qputenv("DISPLAY", previous);
  return helpers;
}

void PrintRow(const char* desktop, int windows, const char* peer, const Pair& pair) {
  std::printf("%-7s %7d  %10.1f ms  %-20s %10.1f ms  %6.2fx  %6d  %6d\n", desktop, windows,
              pair.ours, peer, pair.peer, pair.ratio, pair.ourLines, pair.peerLines);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const bool sway = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                    !qEnvironmentVariableIsEmpty("SWAYSOCK") &&
                    !qEnvironmentVariableIsEmpty("QUANDREL_XWAYLAND_DISPLAY");
  const QByteArray xwayland = qgetenv("QUANDREL_XWAYLAND_DISPLAY");
  // The sway session's runtime directory stays: the Wayland side lives in it.
  BenchSession session(QSize(1280, 1024), !sway);
  if (!session.Ready()) return 1;

  std::printf(
      "desktop windows  Quandrel --list  peer                 peer median  ratio   "
      "lines (ours, peer's)\n");
  bool met = true;
  {
    QProcessEnvironment x11 = QProcessEnvironment::systemEnvironment();
    x11.remove(QStringLiteral("WAYLAND_DISPLAY"));
    x11.insert(QStringLiteral("DISPLAY"), session.Display().Name());
    auto helpers = HelpersOn(session.Display().Name().toLocal8Bit());
    XProbe probe;
    const std::size_t own = probe.ClientList().size();
    const auto managed = [&](int made) {
      return WaitFor(
          [&] { return probe.ClientList().size() >= own + static_cast<std::size_t>(made); },
          120000);
    };
    int made = 0;
    for (const int windows : {100, 1000}) {
      if (helpers.empty() || !MakeWindows(helpers, made, windows, 250, managed)) {
        std::fprintf(stderr, "The X11 windows could not be made\n");
        return 1;
      }
      const Pair pair = Compare({QStringLiteral("wmctrl"), QStringLiteral("-lp")}, x11);
      if (pair.ours < 0) {
        std::fprintf(stderr, "A run failed\n");
        return 1;
      }
      PrintRow("X11", windows, "wmctrl -lp", pair);
      if (windows == 1000) met = pair.ratio <= kMaxRatioAt1000;
    }
  }
  if (sway) {
    QProcessEnvironment wayland = QProcessEnvironment::systemEnvironment();
    wayland.remove(QStringLiteral("QT_QPA_PLATFORM"));
    auto helpers = HelpersOn(xwayland);
    const std::size_t own = SwayProbe::Views().size();
    // XWayland ends when a burst of new windows has more buffers to pass to sway than one
    // message holds: small batches, each once sway shows the last.
    const auto shown = [&](int made) {
      return WaitFor(
          [&] { return SwayProbe::Views().size() >= own + static_cast<std::size_t>(made); },
          120000);
    };
    int made = 0;
    for (const int windows : {100, 1000}) {
      if (helpers.empty() || !MakeWindows(helpers, made, windows, kSwayBatch, shown)) {
        std::fprintf(stderr, "The toplevels could not be made on sway\n");
        return 1;
      }
      const Pair pair = Compare(
          {QStringLiteral("swaymsg"), QStringLiteral("-t"), QStringLiteral("get_tree")}, wayland);
      if (pair.ours < 0) {
        std::fprintf(stderr, "A run failed\n");
        return 1;
      }
      PrintRow("sway", windows, "swaymsg -t get_tree", pair);
    }
  } else {
    std::printf("sway: not measured (run it in a sway session, scripts/wlsession.sh)\n");
  }
  std::printf("target (Quandrel --list <= %.2fx wmctrl -lp at 1000 windows): %s\n", kMaxRatioAt1000,
              met ? "met" : "missed");
  return met ? 0 : 2;
}
