// The memory a listing of 10,000 windows costs: the peak resident size (VmHWM) of a process that
// shows the form and lists every window once ("Get &Windows", then the grid painted), against a
// bare Qt table window (QTableWidget, three columns) filled with the same 10,000 rows of text and
// painted, on a private display with openbox and the windows of four helper processes. Each side
// runs in a fresh process of this same program, alternately, so that both start from the same
// binary and libraries; the rows the peer shows are read once by the parent (the bare pipelined
// listing's titles and ids, each owner's executable name) and handed to it in a file. Prints the
// medians, their ratio and the difference.
//
// Target: the program's peak within 1.10 times the peer's.
//
// Usage: bench_MemoryBench [runs [windows]]   (default 5 runs of each, 10,000 windows)
// With QUANDREL_BENCH_WRAP set (a command line such as "heaptrack -o /tmp/listing"), the program's
// side runs under that command, to see where its memory goes; its figures then mean little.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QSize>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "BenchSession.h"
#include "Median.h"
#include "components/TApplication.h"
#include "support/BareListing.h"
#include "support/ChildProcess.h"
#include "support/PrivateDisplay.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XClient.h"
#include "support/XProbe.h"
#include "testhide/TForm1.h"

namespace {

constexpr int kHelpers = 4;
// With ten thousand windows managed, openbox and icewm took more than a minute to map a new one:
// each side's window is given this long to be shown.
constexpr int kExposeMs = 600000;
constexpr double kTarget = 1.10;
constexpr int kPaintMs = 800;  // what follows a listing (paints, deferred deletes) settles in this

struct Memory {
  double peakMb = 0;
  double residentMb = 0;
};

Memory OwnMemory() {
  Memory memory;
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return memory;
  for (const QByteArray& line : status.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 2) continue;
    if (fields[0] == "VmHWM:") memory.peakMb = fields[1].toDouble() / 1024.0;
    if (fields[0] == "VmRSS:") memory.residentMb = fields[1].toDouble() / 1024.0;
  }
  return memory;
}

void Report(const Memory& memory) {
  std::printf("%.3f %.3f\n", memory.peakMb, memory.residentMb);
}

int RunProgram(int argc, char** argv) {
  TApplication application(argc, argv);
  auto form = std::make_unique<TForm1>();
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get(), kExposeMs)) return 1;
  form->RefreshButtonClick(form->RefreshButton);
  QTest::qWait(kPaintMs);
  if (form->StringGrid1->RowCount() < 2) return 1;
  Report(OwnMemory());
  return 0;
}

int RunPeer(int argc, char** argv, const QString& rowsFile) {
  QApplication application(argc, argv);
  QWidget window;
  auto* table = new QTableWidget(0, 3, &window);
  table->setHorizontalHeaderLabels(
      {QStringLiteral("Window"), QStringLiteral("Handle"), QStringLiteral("Program")});
  table->horizontalHeader()->setStretchLastSection(true);
  window.resize(587, 332);
  table->resize(window.size());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window, kExposeMs)) return 1;
  QFile file(rowsFile);
  if (!file.open(QIODevice::ReadOnly)) return 1;
  std::vector<QStringList> rows;
  QTextStream in(&file);
  while (!in.atEnd()) rows.push_back(in.readLine().split(u'\t'));
  table->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    for (int col = 0; col < 3 && col < rows[static_cast<std::size_t>(row)].size(); ++col) {
      table->setItem(row, col, new QTableWidgetItem(rows[static_cast<std::size_t>(row)][col]));
    }
  }
  rows.clear();
  QTest::qWait(kPaintMs);
  Report(OwnMemory());
  return 0;
}

std::optional<Memory> RunChild(const QStringList& arguments, bool wrapped) {
  QProcess process;
  TieToTest(process);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList command = {QCoreApplication::applicationFilePath()};
  if (wrapped) {
    command =
        QString::fromLocal8Bit(qgetenv("QUANDREL_BENCH_WRAP")).split(u' ', Qt::SkipEmptyParts) +
        command;
  }
  process.start(command.front(), command.mid(1) + arguments);
  if (!process.waitForFinished(2 * kExposeMs) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    std::fprintf(stderr, "%s: ended with status %d, code %d\n", qPrintable(arguments.join(u' ')),
                 static_cast<int>(process.exitStatus()), process.exitCode());
    return std::nullopt;
  }
  // The last line: a wrapper may have written its own before it.
  const QList<QByteArray> fields =
      process.readAllStandardOutput().trimmed().split('\n').back().split(' ');
  if (fields.size() != 2) return std::nullopt;
  return Memory{fields[0].toDouble(), fields[1].toDouble()};
}

QString OwnerName(std::uint32_t pid) {
  if (pid == 0) return {};
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--program") return RunProgram(argc, argv);
  if (argc > 2 && std::string_view(argv[1]) == "--peer") {
    return RunPeer(argc, argv, QString::fromLocal8Bit(argv[2]));
  }
  const int runs = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 5;
  const int windows = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 10000;

  QCoreApplication application(argc, argv);
  BenchSession session(QSize(1280, 1024));
  if (!session.Ready()) {
    return 1;
  }

  std::vector<std::unique_ptr<WindowHelper>> helpers;
  if (!StartHelpers(kHelpers, helpers)) {
    return 1;
  }
  XProbe probe;
  for (int made = 0, i = 0; made < windows; ++i) {
    const int batch = std::min(250, windows - made);
    if (helpers[static_cast<std::size_t>(i % kHelpers)]
            ->CreateMany(batch, "Bench window " + QByteArray::number(made) + " ")
            .size() != static_cast<std::size_t>(batch)) {
      std::fprintf(stderr, "A helper could not make its windows\n");
      return 1;
    }
    made += batch;
  }
  if (!WaitFor([&] { return probe.ClientList().size() >= static_cast<std::size_t>(windows); },
               600000)) {
    std::fprintf(stderr, "The window manager did not manage all windows\n");
    return 1;
  }

  // The peer's rows: what the list shows of each window, as text.
  XClient client;
  const std::vector<BareListing::Window> listed = BareListing::List(client);
  QTemporaryDir files;
  const QString rowsFile = files.filePath(QStringLiteral("rows.txt"));
  {
    QFile file(rowsFile);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    QTextStream out(&file);
    for (const BareListing::Window& window : listed) {
      out << QString::fromUtf8(window.title) << '\t' << window.id << '\t' << OwnerName(window.pid)
          << '\n';
    }
  }

  std::vector<double> ownPeaks, peerPeaks, ownResident, peerResident;
  // One run of each before the counted ones, for the disk's and the server's caches.
  for (int run = -1; run < runs; ++run) {
    const std::optional<Memory> peer = RunChild({QStringLiteral("--peer"), rowsFile}, false);
    const std::optional<Memory> own =
        RunChild({QStringLiteral("--program")}, qEnvironmentVariableIsSet("QUANDREL_BENCH_WRAP"));
    if (!peer || !own) {
      std::fprintf(stderr, "A run did not end with its figures\n");
      return 1;
    }
    if (run < 0) continue;
    peerPeaks.push_back(peer->peakMb);
    peerResident.push_back(peer->residentMb);
    ownPeaks.push_back(own->peakMb);
    ownResident.push_back(own->residentMb);
  }
  const double ratio = Median(ownPeaks) / Median(peerPeaks);
  std::printf("windows  rows  side        peak RSS (median)  RSS after\n");
  std::printf("%7d  %4zu  bare table  %13.2f MB  %6.2f MB\n", windows, listed.size(),
              Median(peerPeaks), Median(peerResident));
  std::printf("%7d  %4zu  Quandrel    %13.2f MB  %6.2f MB\n", windows, listed.size(),
              Median(ownPeaks), Median(ownResident));
  const bool met = ratio <= kTarget;
  std::printf("peak Quandrel / bare: %.3fx (+%.2f MB); target (within %.2fx): %s\n", ratio,
              Median(ownPeaks) - Median(peerPeaks), kTarget, met ? "met" : "missed");
  helpers.clear();
  return met ? 0 : 2;
}
