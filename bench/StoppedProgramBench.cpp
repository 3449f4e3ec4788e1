// How long each command on the selected window takes while the program that owns the window is
// stopped (SIGSTOP), as a hung program would be: Show, Move, Minimize and Close, each run several
// times on a private display with openbox. Prints the median and the slowest run of each.
//
// The commands cost at most one round trip to the X server and never wait for the window's own
// program, so each should take about as long as it does on a program that answers.

#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSession.h"
#include "Median.h"
#include "components/TApplication.h"
#include "support/ModalBoxCatcher.h"
#include "support/PrivateDisplay.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XProbe.h"
#include "testhide/TForm1.h"

namespace {

constexpr int kRuns = 21;

bool Select(TForm1& form, quint32 window) {
  const QString id = QString::number(window);
  for (int row = 0; row < form.StringGrid1->RowCount(); ++row) {
    if (form.StringGrid1->Cells(1, row) == id) {
      form.StringGrid1->SetRow(row);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  BenchSession session(QSize(1024, 768));
  if (!session.Ready()) {
    return 1;
  }

  TApplication application(argc, argv);
  auto form = ShowForm();
  if (form == nullptr) {
    return 1;
  }
  WindowHelper helper;
  XProbe probe;
  const quint32 window = helper.CreateTitled("Program stopped");
  if (window == 0 || !WaitFor([&] { return probe.Managed(window); })) {
    std::fprintf(stderr, "The window manager did not take the helper's window in\n");
    return 1;
  }
  form->RefreshButtonClick(form->RefreshButton);
  form->Xpos->setText(QStringLiteral("20"));
  form->YPos->setText(QStringLiteral("30"));

  const auto pid = static_cast<pid_t>(helper.Pid());
  if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) {
    std::fprintf(stderr, "The helper could not be stopped\n");
    return 1;
  }
  // A box would stop the run in its own loop; none is expected, and any is dismissed and told.
  const ModalBoxCatcher boxes;
  std::printf("command                 median     slowest   (%d runs, owner stopped)\n", kRuns);
  for (QPushButton* button :
       {form->ShowButton, form->MoveButton, form->MinButton, form->CloseButton}) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
      if (!Select(*form, window)) {
        ::kill(pid, SIGCONT);
        std::fprintf(stderr, "The window is no longer listed\n");
        return 1;
      }
      QElapsedTimer timer;
      timer.start();
      button->click();
      runs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      QCoreApplication::processEvents();
    }
    const QString name = button->text().remove(u'&');
    std::printf("%-20s %7.2f ms %8.2f ms\n", qPrintable(name), Median(runs),
                *std::max_element(runs.begin(), runs.end()));
    std::fflush(stdout);
  }
  ::kill(pid, SIGCONT);
  if (boxes.Count() > 0) {
    std::printf("boxes shown: %s\n", qPrintable(boxes.Texts().join(u'|')));
  }
  form.reset();
  return 0;
}
