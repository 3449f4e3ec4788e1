// How long the program takes from its start to its window's first paint, beside a bare Qt table
// window (bench_BareTableWindow) started the same way, on a private display with openbox, first
// with no other windows and then with 1000. Each run starts the program with a settings file of
// its own (a first start) and watches from a connection of its own: the program's windows are
// seen as they are created, mapped (MapNotify) and painted (Damage); the run ends when nothing
// more is painted for a while. Prints the medians of the time to the map, the first and the last
// paint, and the ratio of the program's last paint to the peer's.
//
// Target with no other windows and at 1000: the last paint within 1.05 times the peer's. Both
// windows open at the form's designed place, over the same windows (see bench/BareTableWindow.cpp).
//
// Usage: bench_StartupBench [runs [program]]   (default 9 of each program at each count; program
// in place of the one built with the benchmark, to compare two builds)

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "BenchSession.h"
#include "Median.h"
#include "platform/x11/XReply.h"
#include "support/ChildProcess.h"
#include "support/PrivateDisplay.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XClient.h"
#include "support/XProbe.h"

namespace {

constexpr int kHelpers = 4;
constexpr int kQuietMs = 600;  // nothing painted for this long: the start is over
constexpr int kGiveUpMs = 30000;
constexpr int kAttempts = 3;
constexpr double kTarget = 1.05;

struct Start {
  double mapMs = 0;
  double firstPaintMs = 0;
  double lastPaintMs = 0;
};

class Watcher {
 public:
  explicit Watcher(XClient& x) : x_(x) {
    xcb_connection_t* c = x_.Get();
    const XReply version(
        xcb_damage_query_version_reply, c,
        xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION));
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    ready_ = version && damage != nullptr && damage->present != 0;
    if (ready_) damageNotify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, x_.Root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
  }
  bool Ready() const { return ready_; }

  // Times one start of program, from now until its windows have stopped painting.
  std::optional<Start> Time(const QString& program, const QString& display) {
    xcb_connection_t* c = x_.Get();
    // The clients present now: the program's windows are those of any other client.
    std::unordered_set<std::uint32_t> known;
    const std::uint32_t idMask = xcb_get_setup(c)->resource_id_mask;
    {
      const XReply tree(xcb_query_tree_reply, c, xcb_query_tree(c, x_.Root()));
      if (!tree) return std::nullopt;
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        known.insert(children[i] & ~idMask);
      }
    }
    while (XOwned<xcb_generic_event_t> stale{xcb_poll_for_event(c)}) {
    }

    QTemporaryDir config;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    TieToTest(process);

    Start start;
    bool mapped = false;
    bool painted = false;
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    const auto now = [&] { return static_cast<double>(timer.nsecsElapsed()) / 1e6; };
    while (timer.elapsed() < kGiveUpMs) {
      if (painted && now() - start.lastPaintMs > kQuietMs) break;
      pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
      poll(&fd, 1, 10);
      while (XOwned<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
          const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event.get());
          if (known.contains(created->window & ~idMask)) continue;
          // Input-only windows cannot be watched; their error is read and dropped. The window's
          // own map is seen through its structure events: once framed, it is no child of the
          // root any more.
          xcb_damage_create(c, xcb_generate_id(c), created->window,
                            XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
          const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
          xcb_change_window_attributes(c, created->window, XCB_CW_EVENT_MASK, &structure);
          xcb_flush(c);
        } else if (type == XCB_MAP_NOTIFY) {
          const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
          if (!mapped && !map->override_redirect && !known.contains(map->window & ~idMask)) {
            mapped = true;
            start.mapMs = now();
          }
        } else if (type == damageNotify_) {
          if (!painted) start.firstPaintMs = now();
          painted = true;
          start.lastPaintMs = now();
        }
      }
      if (process.state() == QProcess::NotRunning) break;
    }
    process.kill();
    process.waitForFinished(5000);
    if (!painted || !mapped) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(program),
                   !mapped ? "no map seen" : "no paint seen");
      return std::nullopt;
    }
    return start;
  }

 private:
  XClient& x_;
  bool ready_ = false;
  std::uint8_t damageNotify_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 9;
  QCoreApplication application(argc, argv);
  const QString program =
      argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(QUANDREL_PROGRAM);
  const QString peer = QDir(QCoreApplication::applicationDirPath())
                           .filePath(QStringLiteral("bench_BareTableWindow"));
  PrivateDisplay display(QSize(1280, 1024));
  if (!display.Ready()) {
    std::fprintf(stderr, "No private display: %s\n", qPrintable(display.Error()));
    return 1;
  }
  qputenv("DISPLAY", display.Name().toLocal8Bit());
  XClient x;
  Watcher watcher(x);
  if (!x.Connected() || !watcher.Ready()) {
    std::fprintf(stderr, "No connection with the Damage extension\n");
    return 1;
  }
  std::vector<std::unique_ptr<WindowHelper>> helpers;
  if (!StartHelpers(kHelpers, helpers)) {
    return 1;
  }
  XProbe probe;
  std::printf("windows  program     map median  first paint  last paint  last paint / peer's\n");
  bool met = true;
  int made = 0;
  for (const int windows : {0, 1000}) {
    for (int i = 0; made < windows; ++i) {
      const int batch = std::min(250, windows - made);
      if (helpers[static_cast<std::size_t>(i % kHelpers)]->CreateMany(batch).size() !=
          static_cast<std::size_t>(batch)) {
        std::fprintf(stderr, "A helper could not make its windows\n");
        return 1;
      }
      made += batch;
    }
    if (!WaitFor([&] { return probe.ClientList().size() >= static_cast<std::size_t>(made); },
                 120000)) {
      std::fprintf(stderr, "The window manager did not manage all windows\n");
      return 1;
    }
    const std::size_t managed = probe.ClientList().size();
    std::vector<Start> peerStarts;
    std::vector<Start> ownStarts;
    // One start of each before the counted ones, for the disk's and the server's caches.
    // A window mapped before the benchmark's request to hear of its map reached the server (a
    // busy machine) leaves a start unseen; such a start is run again, a few times at most.
    // Each start begins once the window manager has let the last program's window go: a start
    // timed while the manager still takes a window off a thousand others pays for the last one.
    const auto timeAgain = [&](const QString& started) {
      std::optional<Start> start;
      for (int attempt = 0; attempt < kAttempts && !start; ++attempt) {
        start = watcher.Time(started, display.Name());
        if (!WaitFor([&] { return probe.ClientList().size() <= managed; }, kGiveUpMs)) {
          std::fprintf(stderr, "The window manager kept a window of an ended program\n");
          return std::optional<Start>();
        }
      }
      return start;
    };
    for (int run = -1; run < runs; ++run) {
      const std::optional<Start> bare = timeAgain(peer);
      const std::optional<Start> own = timeAgain(program);
      if (!bare || !own) {
        std::fprintf(stderr, "A start was not seen to the end\n");
        return 1;
      }
      if (run < 0) continue;
      peerStarts.push_back(*bare);
      ownStarts.push_back(*own);
    }
    const auto medians = [](const std::vector<Start>& starts) {
      std::vector<double> map, first, last;
      for (const Start& s : starts) {
        map.push_back(s.mapMs);
        first.push_back(s.firstPaintMs);
        last.push_back(s.lastPaintMs);
      }
      return Start{Median(map), Median(first), Median(last)};
    };
    const Start p = medians(peerStarts);
    const Start o = medians(ownStarts);
    const double ratio = o.lastPaintMs / p.lastPaintMs;
    std::printf("%7d  bare table  %7.1f ms  %8.1f ms  %7.1f ms\n", windows, p.mapMs, p.firstPaintMs,
                p.lastPaintMs);
    std::printf("%7d  Quandrel    %7.1f ms  %8.1f ms  %7.1f ms  %.2fx\n", windows, o.mapMs,
                o.firstPaintMs, o.lastPaintMs, ratio);
    std::fflush(stdout);
    met = met && ratio <= kTarget;
    std::printf("target (last paint within %.2fx of the bare window's at %d windows): %s\n",
                kTarget, windows, ratio <= kTarget ? "met" : "missed");
  }
  helpers.clear();
  return met ? 0 : 2;
}
