// Times the window list's full rebuild on Windows (TForm1::RefreshButtonClick: EnumWindows, and
// per window GetWindowThreadProcessId, which also tells that the window still exists, and
// GetWindowTextA, the owners from the rebuild's one process snapshot) against two bare listings in
// the same process, of the same windows of the tests' Win32 helper, at 100 and at 1000 windows:
//   - bare: one process snapshot, walked once, and EnumWindows with GetWindowTextA per window;
//   - same calls: the same with GetWindowThreadProcessId per window too, which an owner listing
//     cannot do without; each is a round trip to the window server.
// Built by the `windows` preset and run under Wine, in a session like the Windows tests' (a
// display with openbox, a prefix and its wineserver):
//
//   tests/windows/wine-run build/windows/bench/bench_WindowsRebuildBench.exe [runs]
//
// Target: the rebuild within 1.5 times the bare listing at both sizes (medians); the benchmark
// prints whether it is met and exits with 2 when it is not.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "Median.h"
#include "Wait.h"
#include "platform/WinApi.h"
#include "testhide/TForm1.h"

namespace {

constexpr double kMaxRatio = 1.5;

double ElapsedMs(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// What a program that lists windows with titles and owners needs at the least.
int BareListing() {
  int titled = 0;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more != FALSE;
       more = Process32Next(snapshot, &entry)) {
  }
  CloseHandle(snapshot);
  EnumWindows(
      [](HWND window, LPARAM count) CALLBACK -> BOOL {
        std::array<char, 255> title{};
        if (GetWindowTextA(window, title.data(), static_cast<int>(title.size())) > 0) {
          ++*reinterpret_cast<int*>(count);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&titled));
  return titled;
}

// The rebuild's own calls per window, and nothing of the list.
int SameCallsListing() {
  int owned = 0;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more != FALSE;
       more = Process32Next(snapshot, &entry)) {
  }
  CloseHandle(snapshot);
  EnumWindows(
      [](HWND window, LPARAM count) CALLBACK -> BOOL {
        DWORD process = 0;
        if (GetWindowThreadProcessId(window, &process) == 0) return TRUE;
        std::array<char, 255> title{};
        GetWindowTextA(window, title.data(), static_cast<int>(title.size()));
        ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&owned));
  return owned;
}

// A helper process with that many windows; false when it did not make them all.
bool StartHelper(QProcess& helper, int windows) {
  helper.start(
      QStringLiteral(QUANDREL_WIN32HELPER),
      {QStringLiteral("--many"), QString::number(windows), QStringLiteral("Bench window")});
  if (!helper.waitForStarted(ScaledMs(10000))) return false;
  int handles = 0;
  return WaitFor(
      [&] {
        while (helper.canReadLine()) {
          helper.readLine();
          ++handles;
        }
        return handles == windows;
      },
      ScaledMs(120000));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  auto form = std::make_unique<TForm1>();
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get())) {
    std::fprintf(stderr, "The form did not show\n");
    return 1;
  }
  bool met = true;
  std::printf(
      "windows  rebuild median  bare median  rebuild/bare  same calls median  rebuild/same  rows  "
      "titled\n");
  for (const int windows : {100, 1000}) {
    QProcess helper;
    if (!StartHelper(helper, windows)) {
      std::fprintf(stderr, "The helper did not make its %d windows\n", windows);
      return 1;
    }
    // Warm-up: the first listings fill the server's caches.
    for (int i = 0; i < 2; ++i) {
      form->RefreshButtonClick(form->RefreshButton);
      BareListing();
      SameCallsListing();
    }
    std::vector<double> rebuilds;
    std::vector<double> bare;
    std::vector<double> same;
    int titled = 0;
    // Taken in turn, so that a slow spell of the machine weighs on both alike.
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer timer;
      timer.start();
      form->RefreshButtonClick(form->RefreshButton);
      rebuilds.push_back(ElapsedMs(timer));
      // Painting and the rest of the event loop's work happen between the listings, untimed.
      QCoreApplication::processEvents();
      timer.start();
      titled = BareListing();
      bare.push_back(ElapsedMs(timer));
      timer.start();
      SameCallsListing();
      same.push_back(ElapsedMs(timer));
    }
    const int rows = form->StringGrid1->RowCount();
    const double ratio = Median(rebuilds) / Median(bare);
    std::printf("%7d  %11.1f ms  %8.1f ms  %11.2fx  %14.1f ms  %11.2fx  %4d  %6d\n", windows,
                Median(rebuilds), Median(bare), ratio, Median(same),
                Median(rebuilds) / Median(same), rows, titled);
    std::fflush(stdout);
    if (rows < windows) {
      std::fprintf(stderr, "The list holds fewer rows than there are windows\n");
      met = false;
    }
    met = met && ratio <= kMaxRatio;
    helper.kill();
    helper.waitForFinished();
  }
  std::printf("target (rebuild within %.1fx the bare listing): %s\n", kMaxRatio,
              met ? "met" : "missed");
  form.reset();
  return met ? 0 : 2;
}
