// Show, Minimize and Close on real windows of another process, from the buttons, the grid's popup
// menu and a double click, as the window manager carries them out.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <optional>
#include <utility>

#include <signal.h>

#include "FormFixture.h"
#include "ModalBoxCatcher.h"
#include "Wait.h"
#include "components/TApplication.h"

namespace {

constexpr int kNormalState = 1;
constexpr int kIconicState = 3;
const QString kCloseMessage =
    QStringLiteral("There was a problem closeing the selected window. Error code : ");

enum class Via { MinButton, CloseButton, ClosePopup };

}  // namespace

Q_DECLARE_METATYPE(Via)

class WindowCommandsTest : public QObject, public FormFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void minimizeAndCloseLeaveTheWindowIconicAndListed_data();
  void minimizeAndCloseLeaveTheWindowIconicAndListed();
  void closeRebuildsAndSelectsTheRowAbove_data();
  void closeRebuildsAndSelectsTheRowAbove();
  void closeScrollsTheRowAboveIntoView();
  void closeNeverSelectsBeyondTheLastRow();
  void closeOnAVanishedWindowReports1400AndChangesNothing_data();
  void closeOnAVanishedWindowReports1400AndChangesNothing();
  void showMapsAHiddenWindowActiveAtItsPlace_data();
  void showMapsAHiddenWindowActiveAtItsPlace();
  void showActivatesANormalWindow();
  void showLeavesAnIconicWindowIconic();
  void showAndMinimizeOnAVanishedWindowSayNothing();
  void rightClickKeepsTheRowAndThePopupActsOnIt();
  void doubleClickSelectsTheClickedRowAndShowsIt();
  void doubleClickBelowTheLastRowShowsTheCurrentRow();
  void commandsWithoutARecordDoNothing();
  void commandsOnAStoppedProgramReturnAtOnce();

 private:
  QPoint RowPoint(int row) const;
  QMenu* OpenPopupOn(int row);
  void ClickPopupItem(QMenu* menu, const QString& text);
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

void WindowCommandsTest::ClickPopupItem(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return;
    }
  }
  QFAIL(qPrintable(QStringLiteral("no popup item ") + text));
}

std::optional<std::pair<quint32, quint32>> WindowCommandsTest::TwoWindowsSecondActive(
    const QByteArray& first, const QByteArray& second) {
  const quint32 a = MakeWindow(first);
  const quint32 b = MakeWindow(second);
  if (a == 0 || b == 0 || !Managed(a) || !Managed(b) ||
      !WaitFor([&] { return probe_.ActiveWindow() == b; })) {
    qWarning("windows %u and %u: not both managed with the second active", a, b);
    return std::nullopt;
  }
  return std::pair{a, b};
}

void WindowCommandsTest::minimizeAndCloseLeaveTheWindowIconicAndListed_data() {
  QTest::addColumn<Via>("via");
  QTest::newRow("Minimize button") << Via::MinButton;
  QTest::newRow("Close button") << Via::CloseButton;
  QTest::newRow("Close in the popup menu") << Via::ClosePopup;
}

void WindowCommandsTest::minimizeAndCloseLeaveTheWindowIconicAndListed() {
  QFETCH(Via, via);
  const quint32 window = MakeWindow("Iconify me");
  QVERIFY(window != 0);
  QVERIFY(Managed(window));
  Rebuild();
  QVERIFY(Select(window));

  ModalBoxCatcher boxes;
  switch (via) {
    case Via::MinButton:
      QTest::mouseClick(form_->MinButton, Qt::LeftButton);
      break;
    case Via::CloseButton:
      QTest::mouseClick(form_->CloseButton, Qt::LeftButton);
      break;
    case Via::ClosePopup: {
      QMenu* menu = OpenPopupOn(form_->StringGrid1->Row());
      QVERIFY(menu != nullptr);
      ClickPopupItem(menu, QStringLiteral("&Close Slected"));
      break;
    }
  }
  QVERIFY(WaitFor([&] { return probe_.WmState(window) == kIconicState; }));
  QVERIFY(!probe_.Viewable(window));
  QVERIFY(probe_.Exists(window));
  QCOMPARE(boxes.Count(), 0);

  Rebuild();
  QVERIFY(RowOf(window) >= 0);
  QCOMPARE(probe_.WmState(window), kIconicState);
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
    // The window manager keeps windows of its own above every frame; a window made last and never
    // mapped stands above them all, so it is the first row.
    WindowHelper::Options options;
    options.netWmName = QByteArray("Topmost, never mapped");
    options.mapped = false;
    target = helper_->Create(options);
    QVERIFY(target != 0);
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
    QVERIFY(WaitFor([&] { return probe_.WmState(target) == kIconicState; }));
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
  QVERIFY(WaitFor([&] {
    for (quint32 window : above) {
      if (probe_.Exists(window)) {
        return false;
      }
    }
    return true;
  }));

  ModalBoxCatcher boxes;
  QTest::mouseClick(form_->CloseButton, Qt::LeftButton);
  QCOMPARE(boxes.Count(), 0);
  QVERIFY2(form_->StringGrid1->RowCount() - 1 < row - 1, "the rebuilt list ends above row - 1");
  QCOMPARE(form_->StringGrid1->Row(), form_->StringGrid1->RowCount() - 1);
}

void WindowCommandsTest::closeOnAVanishedWindowReports1400AndChangesNothing_data() {
  QTest::addColumn<Via>("via");
  QTest::newRow("Close button") << Via::CloseButton;
  QTest::newRow("Close in the popup menu") << Via::ClosePopup;
}

void WindowCommandsTest::closeOnAVanishedWindowReports1400AndChangesNothing() {
  QFETCH(Via, via);
  const quint32 other = MakeWindow("Stays");
  const quint32 doomed = MakeWindow("Goes away");
  QVERIFY(other != 0 && doomed != 0);
  QVERIFY(Managed(other) && Managed(doomed));
  Rebuild();
  QVERIFY(Select(doomed));
  const QStringList handles = Handles();
  const int row = form_->StringGrid1->Row();
  QVERIFY(helper_->Destroy(doomed));
  QVERIFY(WaitFor([&] { return !probe_.Exists(doomed); }));

  ModalBoxCatcher boxes;
  if (via == Via::CloseButton) {
    QTest::mouseClick(form_->CloseButton, Qt::LeftButton);
  } else {
    QMenu* menu = OpenPopupOn(row);
    QVERIFY(menu != nullptr);
    ClickPopupItem(menu, QStringLiteral("&Close Slected"));
  }
  QVERIFY(boxes.WaitForBoxes(1));
  QCOMPARE(boxes.Count(), 1);
  const ModalBoxCatcher::Box& box = boxes.Boxes().front();
  QCOMPARE(box.text, kCloseMessage + QStringLiteral("1400"));
  QCOMPARE(box.caption, QStringLiteral("Quandrel"));
  QCOMPARE(box.icon, QMessageBox::NoIcon);
  QVERIFY(box.okPressed);
  QCOMPARE(Handles(), handles);
  QCOMPARE(form_->StringGrid1->Row(), row);
  QCOMPARE(probe_.WmState(other), kNormalState);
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
    place = probe_.OuterGeometry(window);
    QVERIFY(place.has_value());
    QVERIFY(helper_->Withdraw(window));
    QVERIFY(WaitFor(
        [&] { return !probe_.Viewable(window) && probe_.WmState(window) != kNormalState; }));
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
    QVERIFY(WaitFor([&] { return probe_.OuterGeometry(window) == place; }));
  }
  QCOMPARE(boxes.Count(), 0);
}

void WindowCommandsTest::showActivatesANormalWindow() {
  const auto windows = TwoWindowsSecondActive("Show me", "Active one");
  QVERIFY(windows.has_value());
  const quint32 target = windows->first;
  Rebuild();
  QVERIFY(Select(target));

  ModalBoxCatcher boxes;
  QTest::mouseClick(form_->ShowButton, Qt::LeftButton);
  QVERIFY(WaitFor([&] { return probe_.ActiveWindow() == target; }));
  QVERIFY(WaitFor([&] {
    const auto stack = probe_.ClientStackingTopFirst();
    return !stack.empty() && stack.front() == target;
  }));
  QCOMPARE(probe_.WmState(target), kNormalState);
  QCOMPARE(boxes.Count(), 0);
}

void WindowCommandsTest::showLeavesAnIconicWindowIconic() {
  const quint32 iconic = MakeWindow("Minimized");
  WindowHelper::Options options;
  options.netWmName = QByteArray("Marker");
  options.mapped = false;
  const quint32 marker = helper_->Create(options);
  QVERIFY(iconic != 0 && marker != 0);
  QVERIFY(Managed(iconic));
  Rebuild();
  QVERIFY(Select(iconic));
  QTest::mouseClick(form_->MinButton, Qt::LeftButton);
  QVERIFY(WaitFor([&] { return probe_.WmState(iconic) == kIconicState; }));

  ModalBoxCatcher boxes;
  QTest::mouseClick(form_->ShowButton, Qt::LeftButton);
  // The window manager takes requests in order: once it has mapped the marker shown next, it has
  // seen whatever the first Show asked for.
  QVERIFY(Select(marker));
  QTest::mouseClick(form_->ShowButton, Qt::LeftButton);
  QVERIFY(Managed(marker));
  QCOMPARE(probe_.WmState(iconic), kIconicState);
  QVERIFY(!probe_.Viewable(iconic));
  QCOMPARE(boxes.Count(), 0);
}

void WindowCommandsTest::showAndMinimizeOnAVanishedWindowSayNothing() {
  const quint32 doomed = MakeWindow("Gone before the command");
  QVERIFY(doomed != 0);
  QVERIFY(Managed(doomed));
  Rebuild();
  QVERIFY(Select(doomed));
  const QStringList handles = Handles();
  const int row = form_->StringGrid1->Row();
  QVERIFY(helper_->Destroy(doomed));
  QVERIFY(WaitFor([&] { return !probe_.Exists(doomed); }));

  ModalBoxCatcher boxes;
  QTest::mouseClick(form_->ShowButton, Qt::LeftButton);
  QTest::mouseClick(form_->MinButton, Qt::LeftButton);
  QCOMPARE(boxes.Count(), 0);
  QCOMPARE(Handles(), handles);
  QCOMPARE(form_->StringGrid1->Row(), row);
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
  ClickPopupItem(menu, QStringLiteral("&Show Selected"));
  QVERIFY(WaitFor([&] { return probe_.ActiveWindow() == selected; }));
  QCOMPARE(form_->StringGrid1->Row(), row);

  menu = OpenPopupOn(RowOf(clicked));
  QVERIFY(menu != nullptr);
  QCOMPARE(form_->StringGrid1->Row(), row);
  ClickPopupItem(menu, QStringLiteral("&Close Slected"));
  QVERIFY(WaitFor([&] { return probe_.WmState(selected) == kIconicState; }));
  QCOMPARE(probe_.WmState(clicked), kNormalState);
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
  form_->resize(form_->width(), screen.height() - 60);
  QVERIFY(WaitFor([&] { return form_->height() > 600; }));
  Rebuild();
  QVERIFY(Select(target));
  StringGrid* grid = form_->StringGrid1;
  const QPoint below(grid->viewport()->width() / 2, grid->viewport()->height() - 3);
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
  for (const QString& item : {QStringLiteral("&Show Selected"), QStringLiteral("&Close Slected")}) {
    QMenu* menu = OpenPopupOn(0);
    QVERIFY(menu != nullptr);
    ClickPopupItem(menu, item);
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
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(clock.elapsed() < 1000,
             qPrintable(button->text() + QStringLiteral(" took ") +
                        QString::number(clock.elapsed()) + QStringLiteral(" ms")));
  }
  // The window manager, not the stopped program, carries the commands out.
  QVERIFY(WaitFor([&] { return probe_.WmState(window) == kIconicState; }));
  const std::optional<QRect> outer = probe_.OuterGeometry(window);
  QVERIFY(outer.has_value());
  QCOMPARE(outer->topLeft(), QPoint(20, 30));
  QVERIFY2(boxes.Count() == 0, qPrintable(boxes.Texts().join(u'|')));
}

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationName(QStringLiteral("Quandrel"));
  WindowCommandsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "WindowCommandsTest.moc"
