// The string grid on a real display: its model (row floor, update brackets, current row), its
// keyboard, wheel and mouse handling, the popup menu, and how it hands its cells to the painter.
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <vector>

#include "Activate.h"
#include "EventBarrier.h"
#include "PaintCounter.h"
#include "Wait.h"
#include "components/StringGrid.h"
#include "components/TObject.h"

namespace {

// Row height used to turn row numbers into viewport coordinates; settingsMatchTheForm checks that
// a fresh grid has the same default.
constexpr int kRowHeight = 14;
// Number of whole rows that fit. init() gives the grid 10 * 14 + 5 = 145 pixels, so five pixels of
// an eleventh row show as well.
constexpr int kVisibleRows = 10;

// One OnDrawCell emission as the handler in init() met it. The two colours are those the canvas
// held on entry, before the handler painted anything.
struct DrawCall {
  int col;
  int row;
  QRect rect;
  bool selected;
  QColor brush;
  QColor font;
};

// Gives the object slots something to point at; the tests compare addresses only. The records live
// on a test's stack, so the grid must not delete them when it drops a row.
class Record : public TObject {};

}  // namespace

// Each test gets a new window from init() and loses it in cleanup(). Input goes to the real widget
// through QTest or sendEvent, then the grid's model is read back. Painting is checked in two ways:
// from the cells recorded in calls_, or from the pixels of a grabbed viewport. Where a test must
// show that something did not happen, it lets barrier_ pass first and then looks.
class StringGridTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void rowCountNeverDropsBelowOne_data();
  void rowCountNeverDropsBelowOne();
  void loweringRowCountDropsCellsAndKeepsRowInRange();
  void cellsOutsideTheGridAreIgnored();
  void updateBracketsHoldBackRepaintUntilTheLastEnd();
  void setRowClampsAndScrollsIntoView_data();
  void setRowClampsAndScrollsIntoView();
  void addedRowsDoNotMoveTheCurrentRow();
  void keysMoveTheCurrentRow_data();
  void keysMoveTheCurrentRow();
  void wheelNotchesMoveTheCurrentRow_data();
  void wheelNotchesMoveTheCurrentRow();
  void mouseButtonsAndTheCurrentRow_data();
  void mouseButtonsAndTheCurrentRow();
  void doubleClickIsReportedAlsoBelowTheLastRow();
  void draggingWithTheLeftButtonCarriesTheSelection();
  void popupOpensWhenTheRightButtonIsReleased();
  void popupOpensWhenTheMenuKeyIsReleased();
  void clickAndTabGiveTheGridTheFocus();
  void draggingOverAColumnBorderSizesNothing();
  void everyVisibleCellIsHandedToThePainterInOrder();
  void currentRowIsSelectedWithOrWithoutFocus();
  void areaOutsideTheCellsIsFilledWithTheWindowColour();
  void textRunningPastItsCellIsPaintedOverByTheNext();
  void settingsMatchTheForm();

 private:
  // Sets the row count and writes "row N" into column 0; the other columns get no text.
  void Fill(int rows);
  // A viewport point in the middle of the row's height, inside column 0. The row has to be in
  // view, as nothing here scrolls to it.
  QPoint RowPoint(int row) const;

  // Owns the layout, the barrier and the grid through Qt's parent relation; the two raw pointers
  // below live exactly as long as it does.
  std::unique_ptr<QWidget> window_;
  StringGrid* grid_ = nullptr;
  EventBarrier* barrier_ = nullptr;
  // Grows with every paint, also those the window system asks for, so a test clears it right
  // before the grab it wants to examine.
  std::vector<DrawCall> calls_;
};

void StringGridTest::init() {
  window_ = std::make_unique<QWidget>();
  window_->move(100, 100);
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The strip above the grid has a second job: it accepts the focus, so tests can take the focus
  // away from the grid and tab back to it.
  barrier_ = new EventBarrier(window_.get());
  barrier_->setFixedHeight(4);
  barrier_->setFocusPolicy(Qt::StrongFocus);
  grid_ = new StringGrid(window_.get());
  layout->addWidget(barrier_);
  layout->addWidget(grid_);
  grid_->setFixedSize(300, kVisibleRows * kRowHeight + 5);
  // Three columns of 80 make 240 of the 300 pixels. The rest leaves space for a vertical scroll
  // bar and an area right of the cells that the painting tests look at.
  for (int col = 0; col < 3; ++col) {
    grid_->SetColWidths(col, 80);
  }
  // With the test object as receiver, a test can disconnect this handler by naming it and put its
  // own in place.
  connect(
      grid_, &StringGrid::OnDrawCell, this,
      [this](QObject* /*sender*/, int col, int row, const QRect& rect, GridDrawState state) {
        GridCanvas& canvas = grid_->Canvas();
        // Recorded before the painting below, so that the entry shows the canvas as the grid
        // prepared it.
        calls_.push_back({col, row, rect, state.selected, canvas.BrushColor(), canvas.FontColor()});
        canvas.FillRect(rect);
        canvas.TextOut(rect.left(), rect.top(), grid_->Cells(col, row));
      });
  window_->show();
  // Mouse, focus and paint tests need a window that is really on the display.
  QVERIFY(QTest::qWaitForWindowExposed(window_.get(), DeadlineMs()));
  // Focus moves only within the active window, and not every manager activates a new one.
  QVERIFY(Activate(window_.get()));
}

// Deleting the window deletes its children, so the raw pointers are cleared with it. The test
// object itself serves all tests, and calls left in the list would be counted in the next one.
void StringGridTest::cleanup() {
  window_.reset();
  grid_ = nullptr;
  barrier_ = nullptr;
  calls_.clear();
}

void StringGridTest::Fill(int rows) {
  // The rows must exist first, because the grid ignores writes to cells outside it.
  grid_->SetRowCount(rows);
  for (int row = 0; row < rows; ++row) {
    grid_->SetCells(0, row, QStringLiteral("row %1").arg(row));
  }
}

QPoint StringGridTest::RowPoint(int row) const {
  // The row is counted from the top of the view: with TopRow() at 5, row 12 gives y = 7 * 14 + 7 =
  // 105. The x of 40 is the middle of an 80 pixel column.
  return {40, (row - grid_->TopRow()) * kRowHeight + kRowHeight / 2};
}

void StringGridTest::rowCountNeverDropsBelowOne_data() {
  QTest::addColumn<int>("requested");
  QTest::addColumn<int>("expected");
  QTest::newRow("zero") << 0 << 1;
  QTest::newRow("negative") << -5 << 1;
  QTest::newRow("one") << 1 << 1;
  QTest::newRow("many") << 250 << 250;
}

void StringGridTest::rowCountNeverDropsBelowOne() {
  QFETCH(int, requested);
  QFETCH(int, expected);
  grid_->SetRowCount(requested);
  QCOMPARE(grid_->RowCount(), expected);
  // Every column keeps its own list of cells, and each must follow the grid's row count, also when
  // the request was raised to one.
  for (int col = 0; col < grid_->ColCount(); ++col) {
    QCOMPARE(grid_->Cols(col).Count(), expected);
  }
}

void StringGridTest::loweringRowCountDropsCellsAndKeepsRowInRange() {
  Record a;
  Record b;
  Fill(6);
  // One object in a row that will be dropped and one in a row that stays, to tell the two outcomes
  // apart.
  grid_->SetObjects(0, 4, &a);
  grid_->SetObjects(0, 1, &b);
  // The current row is the last, 5. With three rows left it must fall back to the new last row, 2.
  grid_->SetRow(5);
  grid_->SetRowCount(3);
  QCOMPARE(grid_->Row(), 2);
  QCOMPARE(grid_->Objects(0, 1), &b);
  // Growing again tells whether the cells were really dropped: row 4 held both "row 4" and &a, and
  // must show neither.
  grid_->SetRowCount(6);
  // The dropped rows come back empty.
  QCOMPARE(grid_->Cells(0, 4), QString());
  QCOMPARE(grid_->Objects(0, 4), nullptr);
  QCOMPARE(grid_->Cells(0, 1), QStringLiteral("row 1"));
  // Zero is raised to one row, so row 0 keeps its text while row 1 goes, and &b with it.
  grid_->SetRowCount(0);
  QCOMPARE(grid_->Row(), 0);
  QCOMPARE(grid_->Cells(0, 0), QStringLiteral("row 0"));
  QCOMPARE(grid_->Objects(0, 1), nullptr);
  // Clearing a column empties texts and slots but keeps its rows.
  grid_->SetObjects(0, 0, &a);
  grid_->Cols(0).Clear();
  QCOMPARE(grid_->Cols(0).Count(), 1);
  QCOMPARE(grid_->Cells(0, 0), QString());
  QCOMPARE(grid_->Objects(0, 0), nullptr);
}

void StringGridTest::cellsOutsideTheGridAreIgnored() {
  Record a;
  // The grid still has its single row here, so row 5 does not exist. The write must neither add
  // rows nor be kept for later.
  grid_->SetCells(0, 5, QStringLiteral("beyond"));
  // Column 1 exists but row -1 does not; reading it back must give null.
  grid_->SetObjects(1, -1, &a);
  grid_->SetCells(7, 0, QStringLiteral("no such column"));
  QCOMPARE(grid_->RowCount(), 1);
  QCOMPARE(grid_->Cells(0, 5), QString());
  QCOMPARE(grid_->Objects(1, -1), nullptr);
  QCOMPARE(grid_->Cells(7, 0), QString());
}

void StringGridTest::updateBracketsHoldBackRepaintUntilTheLastEnd() {
  PaintCounter paints(grid_->viewport());
  // Scrolled to the end, so that lowering the row count below moves the view too (still with
  // more rows than fit, so that no scroll bar comes or goes).
  Fill(40);
  // With row 39 as the last visible one, the top row is 40 - 10 = 30.
  grid_->SetRow(39);
  QCOMPARE(grid_->TopRow(), 40 - kVisibleRows);
  // The scroll bar that came with the rows has settled and its repaint is done.
  QVERIFY(WaitFor([&] { return grid_->verticalScrollBar()->isVisible(); }));
  QVERIFY(barrier_->Pass());
  QVERIFY(barrier_->Pass());
  // Paints from filling and scrolling are forgotten; the counts below cover the bracketed changes
  // only.
  paints.count = 0;

  // Two columns are opened to show that the brackets count together for the whole grid: repainting
  // waits until both are closed.
  grid_->Cols(0).BeginUpdate();
  grid_->Cols(1).BeginUpdate();
  grid_->SetRowCount(20);
  // The model does not wait for the end of the update. The view has already moved to the last ten
  // of the 20 rows.
  QCOMPARE(grid_->TopRow(), 20 - kVisibleRows);
  grid_->SetCells(0, 0, QStringLiteral("a"));
  grid_->Cols(1).SetStrings(1, QStringLiteral("b"));
  // Column 2 has no bracket of its own, yet its write must not repaint while the other columns are
  // open.
  grid_->Cols(2).SetStrings(2, QStringLiteral("written to a column not in an update"));
  // Row 3 lies above the view that starts at 10, so the view moves up until row 3 is at its top,
  // still without a paint.
  grid_->SetRow(3);
  QVERIFY(barrier_->Pass());
  QCOMPARE(paints.count, 0);
  QCOMPARE(grid_->TopRow(), 3);

  grid_->Cols(0).EndUpdate();
  QVERIFY(barrier_->Pass());
  QCOMPARE(paints.count, 0);  // column 1 is still being filled

  // This closes the last open bracket, which releases the repaint.
  grid_->Cols(1).EndUpdate();
  QVERIFY(WaitFor([&] { return paints.count > 0; }));
  QVERIFY(barrier_->Pass());
  // All the changes made in between are shown by one paint, not one for each.
  QCOMPARE(paints.count, 1);
  QCOMPARE(grid_->Cells(1, 1), QStringLiteral("b"));

  // Outside an update every write repaints.
  grid_->SetCells(0, 2, QStringLiteral("c"));
  QVERIFY(WaitFor([&] { return paints.count == 2; }));
}

void StringGridTest::setRowClampsAndScrollsIntoView_data() {
  QTest::addColumn<int>("requested");
  QTest::addColumn<int>("expected");
  QTest::newRow("first") << 0 << 0;
  QTest::newRow("inside") << 7 << 7;
  QTest::newRow("below the view") << 25 << 25;
  QTest::newRow("last") << 39 << 39;
  // Requests outside the 40 rows go to the nearest end: 100 becomes 39, and -3 becomes 0.
  QTest::newRow("past the last") << 100 << 39;
  QTest::newRow("negative") << -3 << 0;
}

void StringGridTest::setRowClampsAndScrollsIntoView() {
  QFETCH(int, requested);
  QFETCH(int, expected);
  Fill(40);
  grid_->SetRow(requested);
  QCOMPARE(grid_->Row(), expected);
  QCOMPARE(grid_->VisibleRowCount(), kVisibleRows);
  // The row must be among the whole rows in view; where exactly is left open. For row 25, any top
  // row from 16 to 25 passes.
  QVERIFY(grid_->TopRow() <= expected);
  QVERIFY(expected < grid_->TopRow() + grid_->VisibleRowCount());
}

void StringGridTest::addedRowsDoNotMoveTheCurrentRow() {
  Fill(3);
  grid_->SetRow(1);
  // The new rows go below the current one, which keeps its number.
  grid_->SetRowCount(30);
  QCOMPARE(grid_->Row(), 1);
}

void StringGridTest::keysMoveTheCurrentRow_data() {
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("expected");
  QTest::newRow("down") << 50 << 0 << int(Qt::Key_Down) << 1;
  // Right and left act as down and up, since the grid moves by whole rows.
  QTest::newRow("right") << 50 << 5 << int(Qt::Key_Right) << 6;
  QTest::newRow("up") << 50 << 5 << int(Qt::Key_Up) << 4;
  QTest::newRow("left") << 50 << 5 << int(Qt::Key_Left) << 4;
  QTest::newRow("up at the first") << 50 << 0 << int(Qt::Key_Up) << 0;
  QTest::newRow("down at the last") << 50 << 49 << int(Qt::Key_Down) << 49;
  // A page is the number of whole visible rows: from 0 to 10 going down, and from 25 to 15 going
  // up.
  QTest::newRow("page down") << 50 << 0 << int(Qt::Key_PageDown) << kVisibleRows;
  // 45 + 10 would be 55, which is held at the last row, 49.
  QTest::newRow("page down near the end") << 50 << 45 << int(Qt::Key_PageDown) << 49;
  QTest::newRow("page up") << 50 << 25 << int(Qt::Key_PageUp) << 25 - kVisibleRows;
  QTest::newRow("page up near the start") << 50 << 3 << int(Qt::Key_PageUp) << 0;
  QTest::newRow("home") << 50 << 30 << int(Qt::Key_Home) << 0;
  QTest::newRow("end") << 50 << 3 << int(Qt::Key_End) << 49;
  // With a single row, the first and the last row are the same and no key can leave it.
  QTest::newRow("down in one row") << 1 << 0 << int(Qt::Key_Down) << 0;
}

void StringGridTest::keysMoveTheCurrentRow() {
  QFETCH(int, rows);
  QFETCH(int, start);
  QFETCH(int, key);
  QFETCH(int, expected);
  Fill(rows);
  grid_->SetRow(start);
  grid_->setFocus();
  // The key goes to the grid itself, while the mouse and wheel tests address its viewport.
  QTest::keyClick(grid_, static_cast<Qt::Key>(key));
  QCOMPARE(grid_->Row(), expected);
  // A key that moves the current row must also bring it into view, as SetRow() does.
  QVERIFY(grid_->TopRow() <= expected);
  QVERIFY(expected < grid_->TopRow() + grid_->VisibleRowCount());
}

void StringGridTest::wheelNotchesMoveTheCurrentRow_data() {
  // Each number is the angle of one wheel event. Qt counts 120 for a notch, negative towards the
  // user. All cases start at row 5.
  QTest::addColumn<QList<int>>("deltas");
  QTest::addColumn<int>("expected");
  QTest::newRow("one notch towards the user") << QList<int>{-120} << 6;
  QTest::newRow("one notch away") << QList<int>{120} << 4;
  // One event may carry several notches: -360 is three, so 5 becomes 8.
  QTest::newRow("three notches at once") << QList<int>{-360} << 8;
  // The part of a notch that is left over must be kept between events: -60 and -60 add up to one
  // step, while a single -60 moves nothing.
  QTest::newRow("two half notches") << QList<int>{-60, -60} << 6;
  QTest::newRow("one half notch") << QList<int>{-60} << 5;
  // Ten notches up from row 5 would give -5, which is held at 0.
  QTest::newRow("past the first row") << QList<int>{1200} << 0;
}

void StringGridTest::wheelNotchesMoveTheCurrentRow() {
  QFETCH(QList<int>, deltas);
  QFETCH(int, expected);
  Fill(20);
  grid_->SetRow(5);
  const QPointF local(40, 20);
  for (int delta : deltas) {
    QWheelEvent wheel(local, grid_->viewport()->mapToGlobal(local), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() returns after the event has been handled, so the row can be read without
    // waiting.
    QApplication::sendEvent(grid_->viewport(), &wheel);
  }
  QCOMPARE(grid_->Row(), expected);
}

void StringGridTest::mouseButtonsAndTheCurrentRow_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<int>("clickedRow");  // -1: below the last row
  QTest::addColumn<int>("expected");
  QTest::newRow("left on a row") << int(Qt::LeftButton) << 3 << 3;
  QTest::newRow("left on the first row") << int(Qt::LeftButton) << 0 << 0;
  // Row 1 is current before each click, so an expected 1 means that the click left it alone.
  QTest::newRow("left below the last row") << int(Qt::LeftButton) << -1 << 1;
  QTest::newRow("right on a row keeps the row") << int(Qt::RightButton) << 3 << 1;
}

void StringGridTest::mouseButtonsAndTheCurrentRow() {
  QFETCH(int, button);
  QFETCH(int, clickedRow);
  QFETCH(int, expected);
  Fill(5);
  grid_->SetRow(1);
  // Five rows end at y = 70. The point at 7 * 14 = 98 is below them but still inside the viewport.
  const QPoint point = clickedRow >= 0 ? RowPoint(clickedRow) : QPoint(40, 7 * kRowHeight);
  QTest::mousePress(grid_->viewport(), static_cast<Qt::MouseButton>(button), {}, point);
  // Checked between press and release: the row changes at the press, and the release adds nothing.
  QCOMPARE(grid_->Row(), expected);
  QTest::mouseRelease(grid_->viewport(), static_cast<Qt::MouseButton>(button), {}, point);
  QCOMPARE(grid_->Row(), expected);
}

void StringGridTest::doubleClickIsReportedAlsoBelowTheLastRow() {
  Fill(5);
  QSignalSpy clicks(grid_, &StringGrid::OnDblClick);
  QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, RowPoint(2));
  QCOMPARE(clicks.count(), 1);
  // The signal's first argument is the grid that sent it.
  QCOMPARE(clicks.at(0).at(0).value<QObject*>(), static_cast<QObject*>(grid_));
  QCOMPARE(grid_->Row(), 2);
  // y = 112 is below the five rows. The double click is still reported, but with no row under it
  // the current row stays at 2.
  QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, QPoint(40, 8 * kRowHeight));
  QCOMPARE(clicks.count(), 2);
  QCOMPARE(grid_->Row(), 2);
}

void StringGridTest::draggingWithTheLeftButtonCarriesTheSelection() {
  Fill(8);
  QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, RowPoint(1));
  QTest::mouseMove(grid_->viewport(), RowPoint(4));
  QCOMPARE(grid_->Row(), 4);
  // y = 126 lies past the eighth row's end at 112. A drag that leaves the rows keeps the last row
  // it reached.
  QTest::mouseMove(grid_->viewport(), QPoint(40, 9 * kRowHeight));  // below the last row
  QCOMPARE(grid_->Row(), 4);
  QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, QPoint(40, 9 * kRowHeight));
  // The button is up now, so moving over row 6 must not select it.
  QTest::mouseMove(grid_->viewport(), RowPoint(6));
  QCOMPARE(grid_->Row(), 4);
}

void StringGridTest::popupOpensWhenTheRightButtonIsReleased() {
  QMenu menu;
  menu.addAction(QStringLiteral("&Show Selected"));
  grid_->SetPopupMenu(&menu);
  QCOMPARE(grid_->PopupMenu(), &menu);
  Fill(5);
  const QPoint point = RowPoint(2);
  QTest::mousePress(grid_->viewport(), Qt::RightButton, {}, point);
  // Gives a menu wrongly opened by the press time to appear; without this the next check could
  // pass too early.
  QVERIFY(barrier_->Pass());
  QVERIFY(!menu.isVisible());
  QTest::mouseRelease(grid_->viewport(), Qt::RightButton, {}, point);
  QVERIFY(WaitFor([&] { return menu.isVisible(); }));
  // The menu's corner is placed at the point of the release, in screen coordinates.
  QCOMPARE(menu.pos(), grid_->viewport()->mapToGlobal(point));
  menu.hide();
}

void StringGridTest::popupOpensWhenTheMenuKeyIsReleased() {
  QMenu menu;
  menu.addAction(QStringLiteral("&Show Selected"));
  grid_->SetPopupMenu(&menu);
  grid_->setFocus();
  QVERIFY(WaitFor([&] { return grid_->hasFocus(); }));
  QTest::keyPress(grid_, Qt::Key_Menu);
  QVERIFY(barrier_->Pass());
  QVERIFY(!menu.isVisible());
  QTest::keyRelease(grid_, Qt::Key_Menu);
  QVERIFY(WaitFor([&] { return menu.isVisible(); }));
  // A key has no mouse position, so the menu opens at the viewport's top left corner.
  QCOMPARE(menu.pos(), grid_->viewport()->mapToGlobal(QPoint(0, 0)));
  menu.hide();
  // Qt's own context menu request never opens it.
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                            grid_->viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(grid_->viewport(), &request);
  QContextMenuEvent keyRequest(QContextMenuEvent::Keyboard, QPoint(0, 0),
                               grid_->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(grid_, &keyRequest);
  // Both kinds of request have been sent, the mouse one to the viewport and the keyboard one to
  // the grid. The barrier lets any late menu show before the check.
  QVERIFY(barrier_->Pass());
  QVERIFY(!menu.isVisible());
}

void StringGridTest::clickAndTabGiveTheGridTheFocus() {
  QCOMPARE(grid_->focusPolicy(), Qt::StrongFocus);
  // The focus is moved off the grid first, so that the click, and later the Tab key, has something
  // to change.
  barrier_->setFocus();
  QVERIFY(WaitFor([&] { return barrier_->hasFocus(); }));
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
  QVERIFY(WaitFor([&] { return grid_->hasFocus(); }));
  barrier_->setFocus();
  QVERIFY(WaitFor([&] { return barrier_->hasFocus(); }));
  // The barrier was made before the grid and so comes right before it in the tab order.
  QTest::keyClick(barrier_, Qt::Key_Tab);
  QVERIFY(WaitFor([&] { return grid_->hasFocus(); }));
}

void StringGridTest::draggingOverAColumnBorderSizesNothing() {
  Fill(5);
  // The border between columns 0 and 1, at x = 80. The drag goes to 120 and back to 50, so a grid
  // that sized its columns would end with another width.
  const int border = grid_->ColWidths(0);
  QTest::mousePress(grid_->viewport(), Qt::LeftButton, {}, QPoint(border, 5));
  QTest::mouseMove(grid_->viewport(), QPoint(border + 40, 5));
  QTest::mouseMove(grid_->viewport(), QPoint(border - 30, 5));
  QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, {}, QPoint(border - 30, 5));
  for (int col = 0; col < 3; ++col) {
    QCOMPARE(grid_->ColWidths(col), 80);
  }
  // The pointer must not turn into a sizing cursor near the border either.
  QCOMPARE(grid_->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void StringGridTest::everyVisibleCellIsHandedToThePainterInOrder() {
  Fill(40);
  grid_->SetColWidths(1, 0);  // a column of no width has no cell to paint
  calls_.clear();
  // grab() paints the viewport at once, so the handler has run for all cells when it returns.
  grid_->viewport()->grab();
  // Ten whole rows and the part of an eleventh fit.
  QCOMPARE(calls_.size(), std::size_t{11 * 2});
  const QColor window = grid_->palette().color(QPalette::Active, QPalette::Base);
  const QColor text = grid_->palette().color(QPalette::Active, QPalette::Text);
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    const DrawCall& call = calls_[i];
    // Columns 0 and 2 take turns within a row: call 5 is row 2, column 2.
    const int row = static_cast<int>(i / 2);
    const int col = i % 2 == 0 ? 0 : 2;
    QCOMPARE(call.row, row);
    QCOMPARE(call.col, col);
    // Column 2 starts at 80 because column 1 takes no space. The eleventh row is cut off by the
    // viewport but still gets its full height of 14.
    QCOMPARE(call.rect, QRect(col == 0 ? 0 : 80, row * kRowHeight, 80, kRowHeight));
    QCOMPARE(call.rect, grid_->CellRect(col, row));
    // This holds for the current row too: the grid only reports it as selected and leaves any
    // highlighting to the handler.
    QCOMPARE(call.brush, window);
    QCOMPARE(call.font, text);
  }
}

void StringGridTest::currentRowIsSelectedWithOrWithoutFocus() {
  Fill(5);
  grid_->SetRow(2);
  for (bool focused : {false, true}) {
    if (focused) {
      grid_->setFocus();
      QVERIFY(WaitFor([&] { return grid_->hasFocus(); }));
    } else {
      // The barrier takes the focus, so the grid really is without it in this pass.
      barrier_->setFocus();
      QVERIFY(WaitFor([&] { return barrier_->hasFocus(); }));
    }
    calls_.clear();
    grid_->viewport()->grab();
    // Five rows of three columns. All three cells of row 2 must be marked selected, and no other
    // cell.
    QCOMPARE(calls_.size(), std::size_t{15});
    for (const DrawCall& call : calls_) {
      QCOMPARE(call.selected, call.row == 2);
    }
  }
}

void StringGridTest::areaOutsideTheCellsIsFilledWithTheWindowColour() {
  QPalette colours = grid_->palette();
  // This colour and the cell colour below are unlike any usual palette entry, so a pixel shows
  // plainly who painted it.
  const QColor window(0x12, 0x34, 0x56);
  colours.setColor(QPalette::Base, window);
  grid_->setPalette(colours);
  Fill(3);
  // The recording handler is removed so that the cells are painted by the one below alone.
  disconnect(grid_, &StringGrid::OnDrawCell, this, nullptr);
  const QColor cell(0xAB, 0xCD, 0xEF);
  connect(grid_, &StringGrid::OnDrawCell, this,
          [this, cell](QObject*, int, int, const QRect& rect, GridDrawState) {
            grid_->Canvas().SetBrushColor(cell);
            grid_->Canvas().FillRect(rect);
          });
  const QImage image = grid_->viewport()->grab().toImage();
  // The loops read image pixels as widget coordinates, which holds only if the two sizes agree.
  QCOMPARE(image.size(), grid_->viewport()->size());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Three columns of 80 and three rows of 14: pixel (239, 41) is the last inside the cells,
      // (240, 41) and (239, 42) are already outside.
      const bool inCells = x < 240 && y < 3 * kRowHeight;
      QCOMPARE(image.pixelColor(x, y), inCells ? cell : window);
    }
  }
}

void StringGridTest::textRunningPastItsCellIsPaintedOverByTheNext() {
  Fill(1);
  // Sixty wide letters cannot fit in 80 pixels, so the text runs past its cell if nothing cuts it
  // off.
  const QString longText(60, QChar(u'W'));
  grid_->SetCells(0, 0, longText);
  grid_->SetCells(2, 0, longText);
  grid_->SetRow(0);
  disconnect(grid_, &StringGrid::OnDrawCell, this, nullptr);
  const QColor red(Qt::red);
  connect(grid_, &StringGrid::OnDrawCell, this,
          [this, red](QObject*, int col, int row, const QRect& rect, GridDrawState) {
            GridCanvas& canvas = grid_->Canvas();
            // Column 1 has no text. Its red fill is therefore all that should be left between x =
            // 80 and 159.
            if (col == 1) {
              canvas.SetBrushColor(red);
            }
            canvas.FillRect(rect);
            canvas.TextOut(rect.left(), rect.top(), grid_->Cells(col, row));
          });
  const QImage image = grid_->viewport()->grab().toImage();
  const QColor window = grid_->palette().color(QPalette::Active, QPalette::Base);
  const QColor text = grid_->palette().color(QPalette::Active, QPalette::Text);
  // Column 0's text ran on into column 1, whose fill came after it.
  for (int y = 0; y < kRowHeight; ++y) {
    for (int x = 80; x < 160; ++x) {
      QCOMPARE(image.pixelColor(x, y), red);
    }
    // Column 2's text ran past the last column, where the grid's own fill came last.
    for (int x = 240; x < image.width(); ++x) {
      QCOMPARE(image.pixelColor(x, y), window);
    }
  }
  // The texts themselves were drawn, right up to their cells' ends.
  bool inkNearTheEnd = false;
  for (int y = 0; y < kRowHeight; ++y) {
    // The last ten pixels of column 2. One differing pixel is enough, since the letters' exact
    // shape depends on the font.
    for (int x = 230; x < 240; ++x) {
      inkNearTheEnd = inkNearTheEnd || image.pixelColor(x, y) != window;
    }
  }
  QVERIFY(inkNearTheEnd);
  // If both colours were equal, drawn text could not be told from an empty background.
  QVERIFY(text != window);
}

void StringGridTest::settingsMatchTheForm() {
  // A grid with no parent and no settings, since init() has already narrowed the columns of grid_.
  StringGrid fresh;
  QCOMPARE(fresh.ColCount(), 3);
  QCOMPARE(fresh.RowCount(), 1);
  QCOMPARE(fresh.Row(), 0);
  QCOMPARE(fresh.DefaultRowHeight(), kRowHeight);
  QCOMPARE(fresh.DefaultColWidth(), 280);
  for (int col = 0; col < 3; ++col) {
    QCOMPARE(fresh.ColWidths(col), 280);
  }
  QCOMPARE(fresh.frameShape(), QFrame::NoFrame);
  QCOMPARE(fresh.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  QCOMPARE(fresh.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  QVERIFY(fresh.verticalScrollBar()->hasTracking());
  QVERIFY(fresh.horizontalScrollBar()->hasTracking());
  QCOMPARE(fresh.contextMenuPolicy(), Qt::PreventContextMenu);
  QCOMPARE(fresh.viewport()->contextMenuPolicy(), Qt::PreventContextMenu);

  // Scroll bars only when the rows or columns do not fit.
  Fill(kVisibleRows);
  QVERIFY(barrier_->Pass());
  // An absent scroll bar cannot be waited for, so the barrier passes first. Ten rows need 140 of
  // the 145 pixels.
  QVERIFY(!grid_->verticalScrollBar()->isVisible());
  QVERIFY(!grid_->horizontalScrollBar()->isVisible());
  // Eleven rows need 154 pixels, more than the 145 there are.
  Fill(kVisibleRows + 1);
  QVERIFY(WaitFor([&] { return grid_->verticalScrollBar()->isVisible(); }));
  // The columns now need 80 + 80 + 400 = 560 pixels in a width of 300.
  grid_->SetColWidths(2, 400);
  QVERIFY(WaitFor([&] { return grid_->horizontalScrollBar()->isVisible(); }));
}

// Supplies main() with a QApplication, which the widgets need.
QTEST_MAIN(StringGridTest)
#include "StringGridTest.moc"
