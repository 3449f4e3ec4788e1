// Times the window list's rebuild on a headless KWin of the benchmark's own against a bare
// listing through KWin's Plasma window protocol at version 10, in the same run, at 100 and 1000
// windows of the Wayland-native helper. The rebuild is what the window services do for one "Get
// Windows": one round trip, KWin's stacking order through its scripting, the title and owner of
// every row. The bare listing connects, binds the protocol at version 10, asks for every window at
// once and waits for all of them, with nothing of the program's. Prints the medians and their
// ratio. Other sizes can be given as arguments (e.g. 100 1000 10000); where KWin drops the bare
// peer (its burst outgrows the socket), its column says so. Build it in a Release tree for figures
// that mean anything.

#include <wayland-client.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Median.h"
#include "plasma-window-management-client-protocol.h"
#include "platform/wayland/kwin/KwinBackend.h"
#include "platform/wayland/kwin/KwinWindows.h"
#include "support/PrivateKwin.h"
#include "support/Wait.h"
#include "support/WlWindowHelper.h"

namespace {

constexpr int kRuns = 11;
constexpr int kBatch = 100;

// The bare peer: every window KWin announces, counted once its state is complete.
struct BareListing {
  org_kde_plasma_window_management* manager = nullptr;
  std::vector<org_kde_plasma_window*> windows;
  int complete = 0;

  static void Nothing() {}
  static void Initial(void* data, org_kde_plasma_window*) {
    ++static_cast<BareListing*>(data)->complete;
  }
  static void Window(void* data, org_kde_plasma_window_management* manager, std::uint32_t id) {
    auto& self = *static_cast<BareListing*>(data);
    // Newer protocol headers add events of versions above the one bound, which never come.
    static const org_kde_plasma_window_listener kListener{
        [](void*, org_kde_plasma_window*, const char*) {},
        [](void*, org_kde_plasma_window*, const char*) {},
        [](void*, org_kde_plasma_window*, std::uint32_t) {},
        [](void*, org_kde_plasma_window*, std::int32_t) {},
        [](void*, org_kde_plasma_window*, const char*) {},
        [](void*, org_kde_plasma_window*) {},
        &Initial,
        [](void*, org_kde_plasma_window*, org_kde_plasma_window*) {},
        [](void*, org_kde_plasma_window*, std::int32_t, std::int32_t, std::uint32_t,
           std::uint32_t) {},
        [](void*, org_kde_plasma_window*) {},
        [](void*, org_kde_plasma_window*, std::uint32_t) {},
        [](void*, org_kde_plasma_window*, const char*) {},
        [](void*, org_kde_plasma_window*, const char*) {},
        [](void*, org_kde_plasma_window*, const char*, const char*) {},
        [](void*, org_kde_plasma_window*, const char*) {},
        [](void*, org_kde_plasma_window*, const char*) {},
        [](void*, org_kde_plasma_window*, const char*) {},
#ifdef ORG_KDE_PLASMA_WINDOW_CLIENT_GEOMETRY_SINCE_VERSION
        nullptr,
#endif
#ifdef ORG_KDE_PLASMA_WINDOW_MAPPED_SINCE_VERSION
        nullptr,
#endif
    };
    org_kde_plasma_window* window = org_kde_plasma_window_management_get_window(manager, id);
    org_kde_plasma_window_add_listener(window, &kListener, data);
    self.windows.push_back(window);
  }
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto& self = *static_cast<BareListing*>(data);
    if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) != 0) return;
    self.manager = static_cast<org_kde_plasma_window_management*>(wl_registry_bind(
        registry, name, &org_kde_plasma_window_management_interface, std::min(version, 10u)));
    static const org_kde_plasma_window_management_listener kListener{
        [](void*, org_kde_plasma_window_management*, std::uint32_t) {},
        &Window,
        [](void*, org_kde_plasma_window_management*, wl_array*) {},
        [](void*, org_kde_plasma_window_management*, const char*) {},
        [](void*, org_kde_plasma_window_management*, std::uint32_t, const char*) {},
#ifdef ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STACKING_ORDER_CHANGED_2_SINCE_VERSION
        nullptr,
#endif
    };
    org_kde_plasma_window_management_add_listener(self.manager, &kListener, data);
  }
};

// How many windows a bare listing found; -1 when it failed.
int ListBare() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return -1;
  BareListing listing;
  static const wl_registry_listener kRegistry{&BareListing::Global,
                                              [](void*, wl_registry*, std::uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, &listing);
  int found = -1;
  for (int i = 0; i < 8 && wl_display_roundtrip(display) >= 0; ++i) {
    if (i >= 2 && listing.complete == static_cast<int>(listing.windows.size())) {
      found = listing.complete;
      break;
    }
  }
  for (org_kde_plasma_window* window : listing.windows) org_kde_plasma_window_destroy(window);
  if (listing.manager != nullptr) org_kde_plasma_window_management_destroy(listing.manager);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return found;
}

int Rebuild(KwinBackend& backend) {
  std::vector<HWND> rows;
  if (!backend.List([&](HWND window) {
        rows.push_back(window);
        return true;
      })) {
    return -1;
  }
  for (const HWND window : rows) {
    std::string title;
    DWORD pid = 0;
    backend.Title(window, 255, title);
    backend.OwnerProcess(window, pid);
  }
  return static_cast<int>(rows.size());
}

template <typename F>
double MedianMs(F&& run, int& rows) {
  run();
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    rows = run();
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  PrivateKwin kwin;
  if (!kwin.Ready()) {
    std::fprintf(stderr, "No headless KWin: %s\n", qPrintable(kwin.Error()));
    return 1;
  }
  kwin.Enter();
  WlWindowHelper helper;
  if (!helper.Started()) {
    std::fprintf(stderr, "The Wayland helper did not start\n");
    return 1;
  }
  std::printf("windows  bare v10 listing median  rebuild median  rebuild/bare  rows bare  rows\n");
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {100, 1000};
  int made = 0;
  for (const int count : counts) {
    for (; made < count; made += kBatch) {
      if (!helper.Command("createmany " + QByteArray::number(kBatch) + " Bench%20")
               .startsWith("ok")) {
        std::fprintf(stderr, "The windows could not be made: %s\n",
                     helper.LastAnswer().constData());
        return 1;
      }
    }
    const auto listed = [] {
      std::unique_ptr<KwinWindows> windows = KwinWindows::Open();
      return windows ? static_cast<int>(windows->Handles().size()) : -1;
    };
    if (!WaitFor([&] { return listed() == count; }, 300000)) {
      std::fprintf(stderr, "KWin did not list the %d windows\n", count);
      return 1;
    }
    std::unique_ptr<KwinWindows> windows = KwinWindows::Open();
    if (!windows) {
      std::fprintf(stderr, "KWin did not grant the window list\n");
      return 1;
    }
    KwinBackend backend(std::move(windows));
    int bareRows = 0;
    int rows = 0;
    const double rebuild = MedianMs([&] { return Rebuild(backend); }, rows);
    if (ListBare() != count) {
      std::printf("%7d  %23s  %11.1f ms  %12s  %9s  %4d\n", count, "dropped by KWin", rebuild, "-",
                  "-", rows);
      continue;
    }
    const double bare = MedianMs(ListBare, bareRows);
    std::printf("%7d  %20.1f ms  %11.1f ms  %11.2fx  %9d  %4d\n", count, bare, rebuild,
                rebuild / bare, bareRows, rows);
  }
  return 0;
}
