// Show, Minimize and Close on real windows of another process, from the buttons, the grid's popup
// menu and a double click, as the window manager carries them out, beyond the shared contract of
// the commands (CommandsContract): the row Close selects, a manager that will not minimize, the
// popup and double click on other rows, commands without a record and on a stopped program.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <signal.h>

#include "FormFixture.h"
#include "ManagerRules.h"
#include "ModalBoxCatcher.h"
#include "PlacementText.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "components/TApplication.h"

namespace {

enum class Via { MinButton, CloseButton, ClosePopup, ShowButton };

// Resumes a stopped process after a long while, so that a command that waits for it ends instead
// of hanging the test for good; tells whether it had to. How long a command takes is no business
// of a test (the benchmarks print it): only a wait that would never end is.
class Watchdog {
 public:
  Watchdog(pid_t pid, int ms)
      : thread_([this, pid, ms] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!stop_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; })) {
            fired_ = true;
            ::kill(pid, SIGCONT);
          }
        }) {}
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    stop_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  bool Fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable stop_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;  // last: it starts once everything it uses is there
};

}  // namespace

Q_DECLARE_METATYPE(Via)

class WindowCommandsTest : public QObject, public FormFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void closeRebuildsAndSelectsTheRowAbove_data();
  void closeRebuildsAndSelectsTheRowAbove();
  void closeScrollsTheRowAboveIntoView();
  void closeNeverSelectsBeyondTheLastRow();
  void closeSaysWhenTheManagerDoesNotMinimize_data();
  void closeSaysWhenTheManagerDoesNotMinimize();
  void showMapsAHiddenWindowActiveAtItsPlace_data();
  void showMapsAHiddenWindowActiveAtItsPlace();
  void rightClickKeepsTheRowAndThePopupActsOnIt();
  void doubleClickSelectsTheClickedRowAndShowsIt();
  void doubleClickBelowTheLastRowShowsTheCurrentRow();
  void commandsWithoutARecordDoNothing();
  void commandsOnAStoppedProgramReturnAtOnce();

 private:
  QPoint RowPoint(int row) const;
  QMenu* OpenPopupOn(int row);
  // False when the menu has no such item.
  [[nodiscard]] bool ClickPopupItem(QMenu* menu, const QString& text);
  // Clicks the button, or opens the popup on the current row and clicks its item; false when the
  // popup or its item did not come.
  [[nodiscard]] bool Run(Via via);
  // Two managed windows of the helper, the second, made last, the active one; nullopt when the
  // helper or the window manager did not get there.
  std::optional<std::pair<quint32, quint32>> TwoWindowsSecondActive(const QByteArray& first,
                                                                    const QByteArray& second);
};

void WindowCommandsTest::initTestCase() {
  QVERIFY(probe_.Connected());
}

void WindowCommandsTest::init() {
  QVERIFY(Start());
}

void WindowCommandsTest::cleanup() {
  Stop();
}

QPoint WindowCommandsTest::RowPoint(int row) const {
  return form_->StringGrid1->CellRect(1, row).center();
}

QMenu* WindowCommandsTest::OpenPopupOn(int row) {
  QTest::mouseClick(form_->StringGrid1->viewport(), Qt::RightButton, {}, RowPoint(row));
  QMenu* menu = nullptr;
  WaitFor([&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->isVisible();
  });
  return menu;
}

bool WindowCommandsTest::ClickPopupItem(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return true;
    }
  }
  qWarning("no popup item %s", qPrintable(text));
  return false;
}

bool WindowCommandsTest::Run(Via via) {
  switch (via) {
    case Via::MinButton:
      QTest::mouseClick(form_->MinButton, Qt::LeftButton);
      return true;
    case Via::CloseButton:
      QTest::mouseClick(form_->CloseButton, Qt::LeftButton);
      return true;
    case Via::ShowButton:
      QTest::mouseClick(form_->ShowButton, Qt::LeftButton);
      return true;
    case Via::ClosePopup: {
      QMenu* menu = OpenPopupOn(form_->StringGrid1->Row());
      return menu != nullptr && ClickPopupItem(menu, SystemTexts::kCloseItem);
    }
  }
  return false;
}

std::optional<std::pair<quint32, quint32>> WindowCommandsTest::TwoWindowsSecondActive(
    const QByteArray& first, const QByteArray& second) {
  const quint32 a = MakeWindow(first);
  const quint32 b = MakeWindow(second);
  // Not every window manager gives a new window the focus; a pager's request it follows.
  if (a == 0 || b == 0 || !Managed(a) || !Managed(b) || !probe_.RequestActive(b) ||
      !WaitFor([&] { return probe_.ActiveWindow() == b; })) {
    qWarning("windows %u and %u: not both managed with the second active", a, b);
    return std::nullopt;
  }
  return std::pair{a, b};
}

void WindowCommandsTest::closeRebuildsAndSelectsTheRowAbove_data() {
  QTest::addColumn<bool>("onTop");
  QTest::newRow("a row below the first") << false;
  QTest::newRow("the first row") << true;
}

void WindowCommandsTest::closeRebuildsAndSelectsTheRowAbove() {
  QFETCH(bool, onTop);
  const quint32 lower = MakeWindow("Lower");
  quint32 target = MakeWindow("Target");
  const quint32 upper = MakeWindow("Upper");
  QVERIFY(lower != 0 && target != 0 && upper != 0);
  QVERIFY(Managed(lower) && Managed(target) && Managed(upper));
  if (onTop) {
    // A window manager may keep windows of its own above every frame. A never mapped window that
    // the manager does not redirect is raised by its client alone, above all of them: it is the
    // first row once the server says it is on top.
    WindowHelper::Options options;
    options.netWmName = QByteArray("Topmost, never mapped");
    options.mapped = false;
    options.overrideRedirect = true;
    target = helper_->Create(options);
    QVERIFY(target != 0);
    QVERIFY(helper_->Raise(target));
    QVERIFY(WaitFor([&] {
      const auto order = probe_.RootChildrenTopFirst();
      return !order.empty() && order.front() == target;
    }));
  }
  Rebuild();
  const int row = RowOf(target);
  QVERIFY(Select(target));
  if (onTop) {
    QCOMPARE(row, 0);
  } else {
    QVERIFY2(row > 0, "the window made last stands above the target");
  }
  // A window made after the first rebuild shows that Close rebuilds the list.
  const quint32 later = MakeWindow("Made later");
  QVERIFY(later != 0);
  QVERIFY(Managed(later));
  QCOMPARE(RowOf(later), -1);

  ModalBoxCatcher boxes;
  QTest::mouseClick(form_->CloseButton, Qt::LeftButton);
  QCOMPARE(boxes.Count(), 0);
  QVERIFY(RowOf(later) >= 0);
  QCOMPARE(form_->StringGrid1->Row(), std::max(row - 1, 0));
  QVERIFY(!form_->ListUpdating());
  QVERIFY(!form_->StringGrid1->Cols(0).Updating());
  QVERIFY(!form_->StringGrid1->Cols(1).Updating());
  QVERIFY(!form_->StringGrid1->Cols(2).Updating());
  if (!onTop) {
    QVERIFY(WaitFor([&] { return probe_.WmState(target) == IcccmState::Iconic; }));
  }
}

void WindowCommandsTest::closeScrollsTheRowAboveIntoView() {
  const quint32 target = MakeWindow("Deep in the list");
  QVERIFY(target != 0);
  QVERIFY(Managed(target));
  const std::vector<quint32> above = helper_->CreateMany(30, "Above ");
  QCOMPARE(above.size(), std::size_t{30});
  for (quint32 window : above) {
    QVERIFY(Managed(window));
  }
  Rebuild();
  const int row = RowOf(target);
  QVERIFY(row >= 30);
  QVERIFY(Select(target));
  StringGrid* grid = form_->StringGrid1;
  grid->verticalScrollBar()->setValue(0);
  const QRect visible = grid->viewport()->rect();
  QVERIFY2(!visible.contains(grid->CellRect(0, row - 1)), "the list must be longer than the grid");

  ModalBoxCatcher boxes;
  QTest::mouseClick(form_->CloseButton, Qt::LeftButton);
  QCOMPARE(boxes.Count(), 0);
  QCOMPARE(grid->Row(), row - 1);
  QVERIFY(visible.contains(grid->CellRect(0, row - 1)));
}

void WindowCommandsTest::closeNeverSelectsBeyondTheLastRow() {
  const quint32 target = MakeWindow("Near the bottom");
  QVERIFY(target != 0);
  QVERIFY(Managed(target));
  Rebuild();
  QVERIFY(RowOf(target) >= 0);
  // Enough windows above the target that, once they are gone, the list ends above its row.
  const int below = form_->StringGrid1->RowCount() - 1 - RowOf(target);
  const std::size_t topLevelsBefore = probe_.RootChildrenTopFirst().size();
  const std::vector<quint32> above = helper_->CreateMany(below + 3, "Short-lived ");
  QCOMPARE(static_cast<int>(above.size()), below + 3);
  for (quint32 window : above) {
    QVERIFY(Managed(window));
  }
  Rebuild();
  const int row = RowOf(target);
  QVERIFY(Select(target));
  for (quint32 window : above) {
    QVERIFY(helper_->Destroy(window));
  }
  // Gone, and so are the frames the window manager made for them: a frame outlives its client
  // for a moment, and until it goes it is a top-level window of its own.
  QVERIFY(WaitFor([&] {
    for (quint32 window : above) {
      if (probe_.Exists(window)) {
        return false;
      }
    }
    return probe_.RootChildrenTopFirst().size() <= topLevelsBefore;
  }));

  ModalBoxCatcher boxes;
  QTest::mouseClick(form_->CloseButton, Qt::LeftButton);
  QCOMPARE(boxes.Count(), 0);
  QVERIFY2(form_->StringGrid1->RowCount() - 1 < row - 1, "the rebuilt list ends above row - 1");
  QCOMPARE(form_->StringGrid1->Row(), form_->StringGrid1->RowCount() - 1);
}

void WindowCommandsTest::closeSaysWhenTheManagerDoesNotMinimize_data() {
  QTest::addColumn<Via>("via");
  QTest::newRow("Close button") << Via::CloseButton;
  QTest::newRow("Close in the popup menu") << Via::ClosePopup;
}

// A window whose manager leaves minimize out of its allowed actions: some managers minimize it all
// the same, and Close goes on as for any window; under the others it stays as it was, and Close
// says so with the code of a refusal, the list and the selection kept.
void WindowCommandsTest::closeSaysWhenTheManagerDoesNotMinimize() {
  QFETCH(Via, via);
  const quint32 other = MakeWindow("Beside the kept one");
  WindowHelper::Options options;
  options.netWmName = QByteArray("Not to be minimized");
  options.minimizable = false;
  const quint32 kept = helper_->Create(options);
  const quint32 marker = MakeMarker();
  QVERIFY(other != 0 && kept != 0 && marker != 0);
  // A toolbar, which mutter leaves without a frame.
  QVERIFY(Managed(other) && InNormalState(kept) && WaitFor([&] { return probe_.Viewable(kept); }));
  QCOMPARE(probe_.Allows(kept, "_NET_WM_ACTION_MINIMIZE"), std::optional<bool>(false));
  Rebuild();
  QVERIFY(Select(kept));
  const QStringList handles = Handles();
  const int row = form_->StringGrid1->Row();

  ModalBoxCatcher boxes;
  QVERIFY(Run(via));
  if (ManagerRules::IconifiesAgainstItsAllowedActions()) {
    QVERIFY2(boxes.Count() == 0, qPrintable(boxes.Texts().join(u'|')));
    QCOMPARE(probe_.WmState(kept), IcccmState::Iconic);
    QCOMPARE(form_->StringGrid1->Row(), std::max(row - 1, 0));
    return;
  }
  QCOMPARE(boxes.Count(), 1);
  const ModalBoxCatcher::Box& box = boxes.Boxes().front();
  QCOMPARE(box.text, SystemTexts::CloseMessage(ERROR_ACCESS_DENIED));
  QCOMPARE(box.caption, SystemTexts::kApplicationTitle);
  QCOMPARE(box.icon, QMessageBox::NoIcon);
  QVERIFY(box.okPressed);
  QCOMPARE(Handles(), handles);
  QCOMPARE(form_->StringGrid1->Row(), row);
  QVERIFY(Barrier(marker));
  QCOMPARE(probe_.WmState(kept), IcccmState::Normal);
  QVERIFY(probe_.Viewable(kept));
  QCOMPARE(boxes.Count(), 1);
}

void WindowCommandsTest::showMapsAHiddenWindowActiveAtItsPlace_data() {
  QTest::addColumn<bool>("everShown");
  QTest::newRow("withdrawn after being shown") << true;
  QTest::newRow("never mapped") << false;
}

void WindowCommandsTest::showMapsAHiddenWindowActiveAtItsPlace() {
  QFETCH(bool, everShown);
  WindowHelper::Options options;
  options.netWmName = QByteArray("Hidden");
  options.mapped = everShown;
  const quint32 window = helper_->Create(options);
  QVERIFY(window != 0);
  std::optional<QRect> place;
  if (everShown) {
    QVERIFY(Managed(window));
    // Every manager puts the frame where the window asked (north-west gravity), some only a
    // moment after they took it in (kwin holds it at the screen's corner meanwhile).
    QVERIFY2(WaitFor([&] {
               place = probe_.OuterGeometry(window);
               return place && place->topLeft() == options.geometry.topLeft();
             }),
             qPrintable(Describe(place)));
    QVERIFY(helper_->Withdraw(window));
    QVERIFY(WaitFor(
        [&] { return !probe_.Viewable(window) && probe_.WmState(window) != IcccmState::Normal; }));
  }
  QVERIFY(!probe_.Viewable(window));
  Rebuild();
  QVERIFY(Select(window));
  QVERIFY(probe_.ActiveWindow() != window);

  ModalBoxCatcher boxes;
  QTest::mouseClick(form_->ShowButton, Qt::LeftButton);
  QVERIFY(Managed(window));
  QVERIFY(WaitFor([&] { return probe_.ActiveWindow() == window; }));
  if (place.has_value()) {
    QVERIFY2(WaitFor([&] { return probe_.OuterGeometry(window) == place; }),
             qPrintable(Describe(place) + QStringLiteral(" wanted, ") +
                        Describe(probe_.OuterGeometry(window))));
  }
  QCOMPARE(boxes.Count(), 0);
}

void WindowCommandsTest::rightClickKeepsTheRowAndThePopupActsOnIt() {
  const auto windows = TwoWindowsSecondActive("Selected", "Right-clicked");
  QVERIFY(windows.has_value());
  const quint32 selected = windows->first;
  const quint32 clicked = windows->second;
  Rebuild();
  QVERIFY(Select(selected));
  const int row = form_->StringGrid1->Row();

  ModalBoxCatcher boxes;
  QMenu* menu = OpenPopupOn(RowOf(clicked));
  QVERIFY(menu != nullptr);
  QCOMPARE(menu, form_->PopupMenu1);
  QCOMPARE(form_->StringGrid1->Row(), row);
  QVERIFY(ClickPopupItem(menu, SystemTexts::kShowItem));
  QVERIFY(WaitFor([&] { return probe_.ActiveWindow() == selected; }));
  QCOMPARE(form_->StringGrid1->Row(), row);

  menu = OpenPopupOn(RowOf(clicked));
  QVERIFY(menu != nullptr);
  QCOMPARE(form_->StringGrid1->Row(), row);
  QVERIFY(ClickPopupItem(menu, SystemTexts::kCloseItem));
  QVERIFY(WaitFor([&] { return probe_.WmState(selected) == IcccmState::Iconic; }));
  QCOMPARE(probe_.WmState(clicked), IcccmState::Normal);
  QCOMPARE(boxes.Count(), 0);
}

void WindowCommandsTest::doubleClickSelectsTheClickedRowAndShowsIt() {
  const auto windows = TwoWindowsSecondActive("Double-clicked", "Active one");
  QVERIFY(windows.has_value());
  const quint32 target = windows->first;
  const quint32 other = windows->second;
  Rebuild();
  QVERIFY(Select(other));

  ModalBoxCatcher boxes;
  QTest::mouseDClick(form_->StringGrid1->viewport(), Qt::LeftButton, {}, RowPoint(RowOf(target)));
  QCOMPARE(form_->StringGrid1->Row(), RowOf(target));
  QVERIFY(WaitFor([&] { return probe_.ActiveWindow() == target; }));
  QCOMPARE(boxes.Count(), 0);
}

void WindowCommandsTest::doubleClickBelowTheLastRowShowsTheCurrentRow() {
  const auto windows = TwoWindowsSecondActive("Current row", "Active one");
  QVERIFY(windows.has_value());
  const quint32 target = windows->first;
  const QRect screen = form_->screen()->availableGeometry();
  // A resize that reaches kwin while it still places the new window is undone by that placement;
  // it is asked for again while the form has not grown, once a second.
  QElapsedTimer asked;
  QVERIFY(WaitFor([&] {
    if (form_->height() > 600) {
      return true;
    }
    if (!asked.isValid() || asked.elapsed() > ScaledMs(1000)) {
      form_->resize(form_->width(), screen.height() - 60);
      asked.start();
    }
    return false;
  }));
  Rebuild();
  QVERIFY(Select(target));
  StringGrid* grid = form_->StringGrid1;
  const QPoint below(grid->viewport()->width() / 2, grid->viewport()->height() - 3);
  if (grid->RowCount() * grid->DefaultRowHeight() >= below.y()) {
    // fluxbox alone keeps some forty windows of its own (its menus among them).
    QSKIP("the desktop has more windows than the grid has rows: no room below the last row");
  }
  QVERIFY2(grid->RowAt(below) == -1, "the grid must have room below its last row");

  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, below);
  QCOMPARE(grid->Row(), RowOf(target));
  QVERIFY(WaitFor([&] { return probe_.ActiveWindow() == target; }));
}

void WindowCommandsTest::commandsWithoutARecordDoNothing() {
  // The list was never loaded: the popup menu and a double click still reach the grid.
  StringGrid* grid = form_->StringGrid1;
  QCOMPARE(grid->Objects(0, grid->Row()), nullptr);
  ModalBoxCatcher boxes;
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, RowPoint(0));
  for (const QString& item : {SystemTexts::kShowItem, SystemTexts::kCloseItem}) {
    QMenu* menu = OpenPopupOn(0);
    QVERIFY(menu != nullptr);
    QVERIFY(ClickPopupItem(menu, item));
  }
  form_->ShowButtonClick(form_->ShowButton);
  form_->MinButtonClick(form_->MinButton);
  form_->CloseButtonClick(form_->CloseButton);
  form_->MoveButtonClick(form_->MoveButton);
  QCOMPARE(boxes.Count(), 0);
  QCOMPARE(grid->RowCount(), 1);
  QCOMPARE(grid->Objects(0, 0), nullptr);
  QVERIFY(grid->Cells(1, 0).isEmpty());
  QVERIFY(form_->ListUpdating());
}

void WindowCommandsTest::commandsOnAStoppedProgramReturnAtOnce() {
  const quint32 window = MakeWindow("Program stopped");
  QVERIFY(window != 0);
  QVERIFY(Managed(window));
  Rebuild();
  QVERIFY(Select(window));
  form_->Xpos->setText(QStringLiteral("20"));
  form_->YPos->setText(QStringLiteral("30"));
  const auto pid = static_cast<pid_t>(helper_->Pid());
  QVERIFY(pid > 0);
  // A stopped process answers nothing, as a hung program would; it is resumed whatever happens.
  QCOMPARE(::kill(pid, SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { ::kill(pid, SIGCONT); }
  } resume{pid};

  ModalBoxCatcher boxes;
  for (QPushButton* button :
       {form_->ShowButton, form_->MoveButton, form_->MinButton, form_->CloseButton}) {
    QVERIFY(Select(window));
    const Watchdog watchdog(pid, ScaledMs(30000));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(!watchdog.Fired(),
             qPrintable(button->text() + QStringLiteral(" waited for the stopped program")));
  }
  // The window manager, not the stopped program, carries the commands out.
  QVERIFY(WaitFor([&] { return probe_.WmState(window) == IcccmState::Iconic; }));
  const std::optional<QRect> outer = probe_.OuterGeometry(window);
  QVERIFY(outer.has_value());
  QCOMPARE(outer->topLeft(), QPoint(20, 30));
  QVERIFY2(boxes.Count() == 0, qPrintable(boxes.Texts().join(u'|')));
}

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationName(SystemTexts::kApplicationTitle);
  WindowCommandsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "WindowCommandsTest.moc"
