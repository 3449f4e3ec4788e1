// How long the program takes to start (until its window is managed) and to end with "E&xit"
// (until the process is gone, the settings saved) with a normal settings file and with two
// damaged ones: a section count edited to 100000, and a file of 50 MB. Each case runs the
// program twice in a row, on the damaged file and then on the file it saved, several times over
// on a private display with openbox; prints the medians and the difference to the normal file,
// measured in the same run.

#include <QElapsedTimer>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Median.h"
#include "support/PrivateDisplay.h"
#include "support/QuandrelProcess.h"

namespace {

constexpr int kRuns = 5;

const QByteArray kNormal =
    "[Window Position]\nFlags=0\nShowCmd=1\nPixelsPerInch=96\nNormPos=190,121,785,480\n"
    "Visible=1\nHeaderControl1_Left=0\nSections.Count=3\nXpos_Text=0\nYPos_Text=0\n";

QByteArray HugeCount() {
  return QByteArray(kNormal).replace("Sections.Count=3", "Sections.Count=100000");
}

QByteArray FiftyMegabytes() {
  QByteArray content = kNormal + "\n[Other]\n";
  content.reserve(50 * 1024 * 1024 + 64);
  for (int i = 0; content.size() < 50 * 1024 * 1024; ++i) {
    content +=
        "Key" + QByteArray::number(i) + "=some value of a key " + QByteArray::number(i) + "\n";
  }
  return content;
}

struct Times {
  std::vector<double> start;
  std::vector<double> exit;
};

// One start and one exit; false when the program did not come or did not end well.
bool RunOnce(PrivateDisplay& display, const QString& config, Times* times) {
  QuandrelProcess program(display, config);
  QElapsedTimer clock;
  clock.start();
  if (program.Start() == 0) {
    return false;
  }
  times->start.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  clock.restart();
  if (!program.Exit() || program.Finish(nullptr) != 0) {
    return false;
  }
  times->exit.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  return true;
}

}  // namespace

int main() {
  PrivateDisplay display(QSize(1024, 768));
  if (!display.Ready()) {
    std::fprintf(stderr, "No private display: %s\n", qPrintable(display.Error()));
    return 1;
  }
  struct Case {
    const char* name;
    std::function<QByteArray()> content;
  };
  const Case cases[] = {{"normal file", [] { return kNormal; }},
                        {"Sections.Count=100000", HugeCount},
                        {"50 MB file", FiftyMegabytes}};
  std::printf("%-24s %14s %14s %14s %14s\n", "settings file", "start (ms)", "exit (ms)",
              "next start", "next exit");
  double normal[4] = {0, 0, 0, 0};
  for (const Case& c : cases) {
    const QByteArray content = c.content();
    Times first;
    Times second;
    for (int run = 0; run < kRuns; ++run) {
      QTemporaryDir config;
      QFile file(config.path() + QStringLiteral("/Quandrel.ini"));
      if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        std::fprintf(stderr, "Cannot write the settings file\n");
        return 1;
      }
      file.close();
      if (!RunOnce(display, config.path(), &first) || !RunOnce(display, config.path(), &second)) {
        std::fprintf(stderr, "The program did not start or end with %s\n", c.name);
        return 1;
      }
    }
    const double figures[4] = {Median(first.start), Median(first.exit), Median(second.start),
                               Median(second.exit)};
    if (&c == &cases[0]) {
      std::copy(figures, figures + 4, normal);
    }
    std::printf("%-24s", c.name);
    for (int i = 0; i < 4; ++i) {
      std::printf(" %7.0f (%+5.0f)", figures[i], figures[i] - normal[i]);
    }
    std::printf("\n");
  }
  std::printf("medians of %d runs; in brackets the difference to the normal file\n", kRuns);
  return 0;
}
