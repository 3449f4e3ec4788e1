// Memory of a window list left open while the desktop's windows come and go. On a private display
// with openbox, "Get Windows" is pressed many times (the list repainted between presses), first
// over a fixed set of windows (the peer: nothing new to learn), then while windows are made and
// destroyed between presses, some with hostile titles (random characters from every plane, bytes
// that are no UTF-8, long ones, WM_NAME in Latin-1 or compound text) and their processes replaced
// now and then. Prints the resident size and the heap in use after a warm-up and at checkpoints.
//
// Target: flat under churn, that is the heap in use after the last press within a small bound
// (kFlatBoundMb) of what it was after the warm-up, as it is without churn.
//
// The peer under churn is a bare Qt table window fed the same titles: paint "bare" hides the form
// and shows, after each press, what its list holds in a plain QTableWidget instead. Its growth is
// the toolkit's own for those texts; the form's, next to it, is what the program adds. Run the two
// one after the other (each in a process of its own) and compare the growth they print.
//
// Usage: bench_ChurnBench [presses [paint]]   (default 3000 presses, the warm-up 300 more; paint 0
// hides the form, so that the list is rebuilt but never painted, which tells the list's own memory
// from the toolkit's text caches; paint bare is the bare table peer)

#include <malloc.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QSize>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "BenchSession.h"
#include "components/FontCacheBound.h"
#include "components/TApplication.h"
#include "support/PrivateDisplay.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XProbe.h"
#include "testhide/TForm1.h"

namespace {

constexpr int kHelpers = 4;
constexpr int kStanding = 100;  // windows alive at any time
constexpr int kWarmUp = 300;
constexpr int kReplaceProcessEvery = 200;  // presses between two new helper processes
constexpr double kFlatBoundMb = 2.0;

double ResidentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  }
  return 0;
}

double HeapInUseMb() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// A title a hostile or careless program might set.
WindowHelper::Options HostileTitle(QRandomGenerator& random, int serial) {
  WindowHelper::Options options;
  options.geometry = QRect(random.bounded(800), random.bounded(600), 120, 80);
  const int kind = random.bounded(6);
  QByteArray bytes;
  if (kind == 0) {
    // Characters from anywhere in Unicode, each drawn with whatever font has it.
    QString text;
    const int length = 10 + random.bounded(60);
    for (int i = 0; i < length; ++i) {
      char32_t code = 0x20 + static_cast<char32_t>(random.bounded(0x2FFFF));
      if (code >= 0xD800 && code <= 0xDFFF) code = 0x4E00 + (code & 0xFFF);
      text += QString::fromUcs4(&code, 1);
    }
    options.netWmName = text.toUtf8();
  } else if (kind == 1) {
    // Bytes that are no UTF-8.
    for (int i = 0; i < 40 + random.bounded(200); ++i)
      bytes += static_cast<char>(random.bounded(256));
    options.netWmName = bytes;
  } else if (kind == 2) {
    // Long, of few distinct characters.
    options.netWmName = QByteArray(3000 + random.bounded(3000), 'W') + QByteArray::number(serial);
  } else if (kind == 3) {
    for (int i = 0; i < 30 + random.bounded(60); ++i) {
      bytes += static_cast<char>(0x20 + random.bounded(0xE0));
    }
    options.netWmName.reset();
    options.wmName = bytes;
  } else if (kind == 4) {
    options.netWmName.reset();
    options.wmName = "\x1B%G" + QString::number(serial).toUtf8() + " \xE2\x98\x83\x1B%@ ctext";
    options.wmNameType = "COMPOUND_TEXT";
  } else {
    options.netWmName = "Plain window " + QByteArray::number(serial);
  }
  options.setPid = random.bounded(2) == 0;
  return options;
}

struct Checkpoint {
  int presses;
  double residentMb;
  double heapMb;
  int fontCacheRenewals;
};

bool paintList = true;
// The bare peer: the form's texts shown in a plain table (nullptr: the form itself is shown).
QTableWidget* bareTable = nullptr;

void FeedBareTable(TForm1& form) {
  StringGrid* grid = form.StringGrid1;
  const int rows = grid->RowCount();
  bareTable->setRowCount(rows);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < 3; ++col) {
      QTableWidgetItem* item = bareTable->item(row, col);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        bareTable->setItem(row, col, item);
      }
      item->setText(grid->Cells(col, row));
    }
  }
  bareTable->viewport()->repaint();
}

void Press(TForm1& form) {
  form.RefreshButtonClick(form.RefreshButton);
  // The list is painted between presses, as it is on the screen.
  if (bareTable != nullptr) {
    FeedBareTable(form);
  } else if (paintList) {
    form.StringGrid1->viewport()->repaint();
  }
  QCoreApplication::processEvents();
}

std::vector<Checkpoint> Run(TForm1& form, std::vector<std::unique_ptr<WindowHelper>>& helpers,
                            int presses, bool churn, bool& ok) {
  QRandomGenerator random(20261216);
  std::deque<std::pair<int, quint32>> alive;  // helper index, window
  int serial = 0;
  std::vector<Checkpoint> checkpoints;
  const int total = kWarmUp + presses;
  for (int press = 1; press <= total && ok; ++press) {
    if (churn) {
      // About one window made and one destroyed per press: some 100 a second each way at the
      // rebuild's pace with this many windows.
      const int h = random.bounded(kHelpers);
      const quint32 made =
          helpers[static_cast<std::size_t>(h)]->Create(HostileTitle(random, serial++));
      if (made == 0) {
        std::fprintf(stderr, "A helper could not make a window\n");
        ok = false;
      }
      alive.emplace_back(h, made);
      while (alive.size() > kStanding) {
        const auto [owner, window] = alive.front();
        alive.pop_front();
        helpers[static_cast<std::size_t>(owner)]->Destroy(window);
      }
      if (press % kReplaceProcessEvery == 0) {
        // A new process takes over one helper's share: its windows go with the old one.
        const int replaced = random.bounded(kHelpers);
        std::erase_if(alive, [&](const auto& entry) { return entry.first == replaced; });
        helpers[static_cast<std::size_t>(replaced)] = std::make_unique<WindowHelper>();
        if (!helpers[static_cast<std::size_t>(replaced)]->Started()) {
          std::fprintf(stderr, "A helper did not start\n");
          ok = false;
        }
      }
    }
    Press(form);
    const int counted = press - kWarmUp;
    if (counted == 0 || (counted > 0 && (counted % 500 == 0 || counted == presses))) {
      malloc_trim(0);
      checkpoints.push_back(
          {counted, ResidentMb(), HeapInUseMb(), form.StringGrid1->FontCache().Renewals()});
    }
  }
  return checkpoints;
}

void Print(const char* title, const std::vector<Checkpoint>& checkpoints) {
  std::printf("%s\n  presses  VmRSS MB  heap in use MB  font cache renewals\n", title);
  for (const Checkpoint& point : checkpoints) {
    std::printf("  %7d  %8.1f  %14.1f  %19d\n", point.presses, point.residentMb, point.heapMb,
                point.fontCacheRenewals);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 3000;
  const bool bare = argc > 2 && std::string_view(argv[2]) == "bare";
  paintList = !bare && (argc <= 2 || std::atoi(argv[2]) != 0);
  BenchSession session(QSize(1024, 768));
  if (!session.Ready()) {
    return 1;
  }

  TApplication application(argc, argv);
  auto form = ShowForm();
  if (form == nullptr) {
    return 1;
  }
  if (!paintList) form->hide();
  QTableWidget table(0, 3);
  if (bare) {
    // As large as the form, with the form's font, on the screen where the form was.
    table.setFont(form->StringGrid1->font());
    table.setGeometry(form->geometry());
    table.verticalHeader()->hide();
    table.show();
    if (!QTest::qWaitForWindowExposed(&table)) return 1;
    bareTable = &table;
  }
  std::vector<std::unique_ptr<WindowHelper>> helpers;
  if (!StartHelpers(kHelpers, helpers)) {
    return 1;
  }
  // The standing windows of the peer run.
  std::vector<quint32> standing;
  for (int i = 0; i < kHelpers; ++i) {
    const auto ids =
        helpers[static_cast<std::size_t>(i)]->CreateMany(kStanding / kHelpers, "Standing window ");
    standing.insert(standing.end(), ids.begin(), ids.end());
  }
  XProbe probe;
  if (!WaitFor([&] { return probe.ClientList().size() >= standing.size(); }, 60000)) {
    std::fprintf(stderr, "The window manager did not manage all windows\n");
    return 1;
  }

  bool ok = true;
  QElapsedTimer timer;
  timer.start();
  const std::vector<Checkpoint> still = Run(*form, helpers, presses, false, ok);
  Print("Without churn (the peer)", still);
  for (std::size_t i = 0; i < standing.size(); ++i) {
    helpers[i % kHelpers]->Destroy(standing[i]);
  }
  const qint64 stillMs = timer.restart();
  const std::vector<Checkpoint> churned = Run(*form, helpers, presses, true, ok);

  const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
  Print(bare ? "With churn (bare Qt table fed the form's texts)" : "With churn", churned);
  std::printf("churn: %d windows made and destroyed in %.1f s (%.0f a second); %.1f s without\n",
              presses + kWarmUp, seconds, (presses + kWarmUp) / seconds,
              static_cast<double>(stillMs) / 1000.0);
  const FontCacheBound& fontCache = form->StringGrid1->FontCache();
  if (fontCache.Renewals() > 0) {
    std::printf("font cache renewals: %d, %.0f ms each on average\n", fontCache.Renewals(),
                fontCache.RenewalMs() / fontCache.Renewals());
  }
  if (!ok || still.size() < 2 || churned.size() < 2) return 1;
  const double stillGrowth = still.back().heapMb - still.front().heapMb;
  const double churnGrowth = churned.back().heapMb - churned.front().heapMb;
  const bool flat = churnGrowth <= kFlatBoundMb;
  std::printf(
      "heap growth after warm-up: %.1f MB with churn, %.1f MB without; VmRSS %.1f -> %.1f MB "
      "(x%.2f); target (growth <= %.0f MB): %s\n",
      churnGrowth, stillGrowth, churned.front().residentMb, churned.back().residentMb,
      churned.back().residentMb / churned.front().residentMb, kFlatBoundMb,
      flat ? "met" : "missed");
  bareTable = nullptr;
  form.reset();
  helpers.clear();
  return flat || bare ? 0 : 2;
}
