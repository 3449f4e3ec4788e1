// Times the window list's full rebuild on sway at 1000 toplevels against the X11 rebuild at 1000
// windows, in the same run and with the same helper clients: the X11 one on a private display
// with openbox, the sway one on the running sway session (WAYLAND_DISPLAY, SWAYSOCK and
// QUANDREL_XWAYLAND_DISPLAY, as scripts/wlsession.sh sets them), its toplevels made through
// XWayland. At 100 and at 1000 toplevels it also times sway's own listing, `swaymsg -r -t
// get_tree` run as a user would, in the same run. Prints the medians, their ratios and the owner
// names read per rebuild.
//
// Target: the sway rebuild within 1.5 times the X11 one. Build it in a Release tree for figures
// that mean anything.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchSession.h"
#include "Median.h"
#include "components/TApplication.h"
#include "platform/ServiceEvents.h"
#include "platform/linux/PlatformSeams.h"
#include "platform/wayland/wlroots/WaylandBackend.h"
#include "platform/wayland/wlroots/WlToplevels.h"
#include "platform/wayland/wlroots/WlrootsCompositor.h"
#include "support/PrivateDisplay.h"
#include "support/SwayProbe.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XProbe.h"
#include "testhide/TForm1.h"

namespace {

constexpr int kHelpers = 4;
constexpr int kWindows = 1000;
constexpr int kFewWindows = 100;
constexpr int kRuns = 11;
constexpr int kSwayBatch = 10;
constexpr double kMaxRatio = 1.5;

struct Figures {
  double rebuildMs = 0;
  int rows = 0;
  double namesRead = 0;  // owner names read per rebuild
};

Figures Measure(TForm1& form) {
  Figures figures;
  // Warm-up: the first rebuilds fill the caches of the servers and of the kernel.
  for (int i = 0; i < 2; ++i) form.RefreshButtonClick(form.RefreshButton);
  int reads = 0;
  PlatformSeams::Get().processNameRead = [&reads](DWORD) { ++reads; };
  std::vector<double> rebuilds;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    form.RefreshButtonClick(form.RefreshButton);
    rebuilds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    // Painting and the events that came meanwhile are handled between the rebuilds, untimed.
    QCoreApplication::processEvents();
  }
  PlatformSeams::Reset();
  figures.rebuildMs = Median(rebuilds);
  figures.rows = form.StringGrid1->RowCount();
  figures.namesRead = static_cast<double>(reads) / kRuns;
  return figures;
}

// sway's own listing as a user asks for it: the median time of swaymsg's get_tree, process start
// included; a negative time when it failed.
double SwaymsgMs() {
  std::vector<double> runs;
  for (int i = 0; i < kRuns; ++i) {
    QProcess swaymsg;
    swaymsg.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    swaymsg.start(QStringLiteral("swaymsg"),
                  {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!swaymsg.waitForFinished(60000) || swaymsg.exitStatus() != QProcess::NormalExit ||
        swaymsg.exitCode() != 0) {
      return -1;
    }
    runs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return Median(runs);
}

// Makes the windows up to `to`, from `from` made before, shared among the helpers, in batches of
// this size; each batch is made once the one before has come (shown() answers when it has).
bool MakeWindows(std::vector<std::unique_ptr<WindowHelper>>& helpers, int batchSize,
                 const std::function<bool(int)>& shown, int to = kWindows, int from = 0) {
  int made = from;
  for (std::size_t i = 0; made < to; ++i) {
    const int batch = std::min(batchSize, to - made);
    const auto ids = helpers[i % helpers.size()]->CreateMany(
        batch, "Bench window " + QByteArray::number(made) + " ");
    if (ids.size() != static_cast<std::size_t>(batch)) return false;
    made += batch;
    if (!shown(made)) return false;
  }
  return true;
}

std::vector<std::unique_ptr<WindowHelper>> StartHelpersOn(const QByteArray& display) {
  const QByteArray previous = qgetenv("DISPLAY");
  qputenv("DISPLAY", display);
  std::vector<std::unique_ptr<WindowHelper>> helpers;
  for (int i = 0; i < kHelpers; ++i) {
    helpers.push_back(std::make_unique<WindowHelper>());
    if (!helpers.back()->Started()) helpers.clear();
    if (helpers.empty()) break;
  }
  qputenv("DISPLAY", previous);
  return helpers;
}

}  // namespace

int main(int argc, char** argv) {
  const QByteArray xwayland = qgetenv("QUANDREL_XWAYLAND_DISPLAY");
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("SWAYSOCK") ||
      xwayland.isEmpty()) {
    std::fprintf(stderr, "Run it in a sway session with XWayland (scripts/wlsession.sh)\n");
    return 1;
  }
  // The sway session's runtime directory stays: the Wayland side lives in it.
  BenchSession session(QSize(1280, 1024), false);
  if (!session.Ready()) {
    return 1;
  }

  TApplication application(argc, argv);
  auto form = ShowForm();
  if (form == nullptr) {
    return 1;
  }

  // X11 first: no backend is selected yet.
  auto x11Helpers = StartHelpersOn(session.Display().Name().toLocal8Bit());
  XProbe probe;
  const std::size_t ownClients = probe.ClientList().size();
  const auto managed = [&](int made) {
    return WaitFor(
        [&] { return probe.ClientList().size() >= ownClients + static_cast<std::size_t>(made); },
        120000);
  };
  if (x11Helpers.empty() || !MakeWindows(x11Helpers, kWindows / kHelpers, managed)) {
    std::fprintf(stderr, "The X11 windows could not be made\n");
    return 1;
  }
  const Figures x11 = Measure(*form);
  x11Helpers.clear();

  auto swayHelpers = StartHelpersOn(xwayland);
  const std::size_t ownViews = SwayProbe::Views().size();
  // XWayland ends when a burst of new windows has more buffers to pass to sway than one message
  // holds ("can't send file descriptor"): small batches, each once sway shows the last.
  const auto shown = [&](int made) {
    return WaitFor(
        [&] { return SwayProbe::Views().size() >= ownViews + static_cast<std::size_t>(made); },
        120000);
  };
  if (swayHelpers.empty() || !MakeWindows(swayHelpers, kSwayBatch, shown, kFewWindows)) {
    std::fprintf(stderr, "The toplevels could not be made on sway\n");
    return 1;
  }
  std::unique_ptr<WlToplevels> toplevels = WlToplevels::Open();
  if (!toplevels) {
    std::fprintf(stderr, "The compositor offers no foreign toplevel list\n");
    return 1;
  }
  WindowBackend::Select(WlrootsCompositor::Backend(std::move(toplevels)));
  // The form watched the X11 backend's events when it was made; a program that starts on sway
  // watches this backend's in the same way.
  auto events =
      std::make_unique<QSocketNotifier>(ServiceEvents::Descriptor(), QSocketNotifier::Read);
  QObject::connect(events.get(), &QSocketNotifier::activated, [] { ServiceEvents::Read(); });
  const Figures fewSway = Measure(*form);
  const double fewSwaymsg = SwaymsgMs();
  if (!MakeWindows(swayHelpers, kSwayBatch, shown, kWindows, kFewWindows)) {
    std::fprintf(stderr, "The toplevels could not be made on sway\n");
    return 1;
  }
  const Figures sway = Measure(*form);
  const double swaymsg = SwaymsgMs();
  events.reset();
  WindowBackend::Select(nullptr);

  const double ratio = sway.rebuildMs / x11.rebuildMs;
  std::printf(
      "windows  X11 rebuild median  sway rebuild median  sway/X11  rows X11  rows sway  "
      "names read per rebuild X11  sway\n");
  std::printf("%7d  %15.1f ms  %16.1f ms  %7.2fx  %8d  %9d  %26.1f  %4.1f\n", kWindows,
              x11.rebuildMs, sway.rebuildMs, ratio, x11.rows, sway.rows, x11.namesRead,
              sway.namesRead);
  std::printf(
      "toplevels  sway rebuild median  swaymsg -r -t get_tree median  rebuild/swaymsg  "
      "rows\n");
  std::printf("%9d  %16.1f ms  %26.1f ms  %14.2fx  %4d\n", kFewWindows, fewSway.rebuildMs,
              fewSwaymsg, fewSway.rebuildMs / fewSwaymsg, fewSway.rows);
  std::printf("%9d  %16.1f ms  %26.1f ms  %14.2fx  %4d\n", kWindows, sway.rebuildMs, swaymsg,
              sway.rebuildMs / swaymsg, sway.rows);
  const bool met = ratio <= kMaxRatio && sway.rows >= kWindows && x11.rows >= kWindows;
  std::printf("target (sway rebuild <= %.1fx the X11 one): %s\n", kMaxRatio,
              met ? "met" : "missed");
  form.reset();
  swayHelpers.clear();
  return met ? 0 : 2;
}
