// Times the window list's full rebuild (TForm1::RefreshButtonClick: EnumWindows, and per window
// IsWindow, GetWindowTextA, GetWindowThreadProcessId and a process snapshot walked to the owner)
// against `wmctrl -lp` on the same private display, at 100 and at 1000 top-level
// windows made by several helper processes. In the same run it times the "Get Windows" key to the
// end of the grid's repaint, and a bare pipelined listing of the same facts (stacking order,
// frame to client, titles, process ids) that no rebuild can beat, and the floor of a rebuild that
// knows the frames from before: the root's children, the client list and one title for each
// window the list shows. The rebuilds and the two
// listings take turns, so that a change of the machine's load weighs on all alike. Prints the
// medians and ratios. The window manager is the one QUANDREL_WM names (openbox when unset).
//
// Targets at 1000 windows: a rebuild at least 20 times faster than `wmctrl -lp`, within 1.1 times
// the one-title floor, and the key to the end of the repaint within 35 ms (median). Build it in a
// Release tree for figures that mean anything.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSession.h"
#include "Median.h"
#include "components/TApplication.h"
#include "support/BareListing.h"
#include "support/ChildProcess.h"
#include "support/PaintCounter.h"
#include "support/PrivateDisplay.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XClient.h"
#include "support/XProbe.h"
#include "testhide/TForm1.h"

namespace {

constexpr int kHelpers = 4;
constexpr double kMaxKeyToRepaintMs = 35.0;
constexpr double kMinSpeedup = 20.0;
constexpr double kMaxOverFloor = 1.1;

double ElapsedMs(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct Figures {
  double rebuildMs = 0;
  double wmctrlMs = 0;
  double keyToRepaintMs = 0;
  double bareMs = 0;
  double floorMs = 0;
  int rows = 0;
  int wmctrlLines = 0;
};

// listingRuns: the rebuilds and the two listings, each a few milliseconds, whose medians a busy
// machine moves most; runs: the key presses and wmctrl.
Figures Measure(TForm1& form, XClient& client, const QString& wmctrl, int listingRuns, int runs) {
  Figures figures;
  // Warm-up: the first rebuilds fill the server's and the kernel's caches.
  for (int i = 0; i < 2; ++i) form.RefreshButtonClick(form.RefreshButton);
  // The floor's windows: those the list shows, known beforehand.
  std::vector<xcb_window_t> shown;
  for (const BareListing::Window& window : BareListing::List(client)) shown.push_back(window.id);
  std::vector<double> rebuilds;
  std::vector<double> bare;
  std::vector<double> floors;
  for (int i = 0; i < listingRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    form.RefreshButtonClick(form.RefreshButton);
    rebuilds.push_back(ElapsedMs(timer));
    // Painting and the rest of the event loop's work happen between the rebuilds, untimed.
    QCoreApplication::processEvents();

    timer.start();
    const std::size_t listed = BareListing::List(client).size();
    bare.push_back(ElapsedMs(timer));
    if (listed == 0) std::fprintf(stderr, "The bare listing found nothing\n");

    timer.start();
    const std::size_t titled = BareListing::OneTitleEach(client, shown).size();
    floors.push_back(ElapsedMs(timer));
    if (titled == 0) std::fprintf(stderr, "The one-title listing found nothing\n");
  }
  figures.rebuildMs = Median(rebuilds);
  figures.bareMs = Median(bare);
  figures.floorMs = Median(floors);
  figures.rows = form.StringGrid1->RowCount();

  // The key as the user presses it, through the form's accelerator, to the end of the paint
  // that shows the new list.
  // The accelerator answers in the active window only; new windows may have taken the focus.
  form.activateWindow();
  if (!QTest::qWaitForWindowActive(&form, 10000)) {
    std::fprintf(stderr, "The form could not be activated for the key\n");
  }
  PaintCounter painted(form.StringGrid1->viewport());
  std::vector<double> keys;
  for (int i = 0; i < runs; ++i) {
    const int before = painted.count;
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(form.RefreshButton, Qt::Key_W, Qt::AltModifier);
    while (painted.count == before && timer.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    keys.push_back(ElapsedMs(timer));
    QCoreApplication::processEvents();
  }
  figures.keyToRepaintMs = Median(keys);

  std::vector<double> listings;
  for (int i = 0; i < runs; ++i) {
    QProcess process;
    TieToTest(process);
    QElapsedTimer timer;
    timer.start();
    process.start(wmctrl, {"-lp"});
    process.waitForFinished(60000);
    const QByteArray output = process.readAllStandardOutput();
    listings.push_back(ElapsedMs(timer));
    figures.wmctrlLines = static_cast<int>(output.count('\n'));
  }
  figures.wmctrlMs = Median(listings);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  BenchSession session(QSize(1280, 1024));
  if (!session.Ready()) {
    return 1;
  }

  TApplication application(argc, argv);
  const QString wmctrl = QStandardPaths::findExecutable(QStringLiteral("wmctrl"));
  if (wmctrl.isEmpty()) {
    std::fprintf(stderr, "wmctrl is not installed\n");
    return 1;
  }
  auto form = std::make_unique<TForm1>();
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get())) {
    std::fprintf(stderr, "The form did not show\n");
    return 1;
  }

  std::vector<std::unique_ptr<WindowHelper>> helpers;
  if (!StartHelpers(kHelpers, helpers)) {
    return 1;
  }

  XProbe probe;
  const std::size_t ownClients = probe.ClientList().size();  // the form itself
  int made = 0;
  bool met = true;
  XClient client;
  if (!client.Connected()) {
    std::fprintf(stderr, "No connection for the bare listing\n");
    return 1;
  }
  std::printf(
      "windows  rebuild median  wmctrl -lp median  speed-up  key to repaint  bare listing  "
      "rebuild/bare  one-title floor  rebuild/floor  rows  wmctrl lines\n");
  for (const int windows : {100, 1000}) {
    for (int i = 0; made < windows; ++i) {
      const int batch = std::min((windows - made + kHelpers - 1) / kHelpers, windows - made);
      const auto ids = helpers[static_cast<std::size_t>(i % kHelpers)]->CreateMany(
          batch, "Bench window " + QByteArray::number(made) + " ");
      if (ids.size() != static_cast<std::size_t>(batch)) {
        std::fprintf(stderr, "A helper could not make its windows\n");
        return 1;
      }
      made += batch;
    }
    // Measure once the window manager has taken every window in.
    if (!WaitFor(
            [&] {
              return probe.ClientList().size() >= ownClients + static_cast<std::size_t>(made);
            },
            120000)) {
      std::fprintf(stderr, "The window manager did not manage all windows\n");
      return 1;
    }
    const Figures figures = Measure(*form, client, wmctrl, 51, windows >= 1000 ? 11 : 21);
    const double speedup = figures.wmctrlMs / figures.rebuildMs;
    const double overFloor = figures.rebuildMs / figures.floorMs;
    std::printf(
        "%7d  %11.2f ms  %14.1f ms  %7.1fx  %11.1f ms  %9.2f ms  %11.2fx  %12.2f ms  %12.2fx  %4d  "
        "%12d\n",
        windows, figures.rebuildMs, figures.wmctrlMs, speedup, figures.keyToRepaintMs,
        figures.bareMs, figures.rebuildMs / figures.bareMs, figures.floorMs, overFloor,
        figures.rows, figures.wmctrlLines);
    std::fflush(stdout);
    if (figures.rows < windows) {
      std::fprintf(stderr, "The list holds fewer rows than there are windows\n");
      met = false;
    }
    if (windows == 1000) {
      met = met && figures.keyToRepaintMs <= kMaxKeyToRepaintMs && speedup >= kMinSpeedup &&
            overFloor <= kMaxOverFloor;
      std::printf(
          "targets (>= %.0fx faster than wmctrl -lp, <= %.1fx the one-title floor, key to repaint "
          "<= %.0f ms): %s\n",
          kMinSpeedup, kMaxOverFloor, kMaxKeyToRepaintMs, met ? "met" : "missed");
    }
  }
  form.reset();
  helpers.clear();
  return met ? 0 : 2;
}
