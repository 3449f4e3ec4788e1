// The string grid and the header bar as Qt's accessibility hands them to assistive technology:
// the grid a table of its rows and columns whose column headers are the bar's sections, cells
// named by their text and their object's words, the current row selected and focused, cells on
// the screen where they are drawn. (The events that announce changes reach AT-SPI only; the test
// of the program through AT-SPI hears them.)
#include <QAccessible>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "Activate.h"
#include "Wait.h"
#include "components/AccessibleFactory.h"
#include "components/HeaderControl.h"
#include "components/HeaderSection.h"
#include "components/StringGrid.h"
#include "components/TObject.h"

namespace {

// Never handed to the grid, so it has to agree with the row height the grid uses by itself. The
// point probed below three rows lies 3 * 14 + 5 = 47 pixels down and would hit a cell if the rows
// were, say, 20 pixels high.
constexpr int kRowHeight = 14;
// Ten rows hold every row of the tests that fill in five or fewer, and are too few for the 40 of
// the scrolling test.
constexpr int kVisibleRows = 10;
// The position in this list is the column index. The loops count to a literal 3, so a fourth
// header needs those changed too.
const QStringList kHeaders = {QStringLiteral("Title"), QStringLiteral("Id"),
                              QStringLiteral("Owner")};

// Stands in a cell as its object and answers with whatever words the data row gives, empty ones
// included.
class Described : public TObject {
 public:
  explicit Described(QString words) : words_(std::move(words)) {}
  QString Description() const override { return words_; }

 private:
  QString words_;
};

}  // namespace

// QtTest runs init before and cleanup after each test function and each of its data rows, so a row
// count, current row or deleted header never carries over to the next.
class StringGridAccessibleTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void gridIsATableOfItsRowsAndColumns();
  void cellIsNamedByItsTextAndItsObjectsWords_data();
  void cellIsNamedByItsTextAndItsObjectsWords();
  void columnHeadersAreTheHeaderSections();
  void gridWithoutHeaderBarHasNoColumnHeaders();
  void currentRowIsTheSelectedRow();
  void selectingARowThroughTheTableMovesTheCurrentRow();
  void focusIsOnTheCurrentRowsFirstCell();
  void cellsAreWhereTheyAreDrawn();
  void rowsScrolledAwayAreOffscreen();
  void fewerRowsLeaveNoCellBehindAndTheDescriptionCounts();

 private:
  void Fill(int rows);
  QAccessibleInterface* Table() const;
  QAccessibleTableInterface* TableOf() const;
  QAccessibleInterface* Cell(int row, int column) const;

  // Parent of the three widgets below, which are deleted with it; their raw pointers dangle from
  // then until cleanup nulls them.
  std::unique_ptr<QWidget> window_;
  HeaderControl* header_ = nullptr;
  StringGrid* grid_ = nullptr;
  QLineEdit* other_ = nullptr;  // somewhere else for the focus
  // Owns what SetObjects receives as raw pointers, so an entry has to stay until the grid is gone.
  std::vector<std::unique_ptr<TObject>> objects_;
};

void StringGridAccessibleTest::init() {
  // A plain QApplication: the components' interfaces are installed as TApplication does.
  AccessibleFactory::Install();
  window_ = std::make_unique<QWidget>();
  window_->move(100, 100);
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  header_ = new HeaderControl(window_.get());
  header_->setFixedSize(300, 19);
  for (const QString& text : kHeaders) {
    HeaderSection* section = header_->Sections()->Add();
    section->SetText(text);
    // The same 90 as the grid's columns, and the width the section rectangles are checked against.
    // Three make 270 of the 300 pixels, which leaves a strip of 30 with no column in it.
    section->SetWidth(90);
  }
  grid_ = new StringGrid(window_.get());
  grid_->setFixedSize(300, kVisibleRows * kRowHeight + 5);
  for (int col = 0; col < 3; ++col) {
    grid_->SetColWidths(col, 90);
  }
  grid_->SetColumnHeader(header_);
  grid_->setAccessibleName(QStringLiteral("Things"));
  other_ = new QLineEdit(window_.get());
  layout->addWidget(header_);
  layout->addWidget(grid_);
  layout->addWidget(other_);
  window_->show();
  // The screen positions compared later need a window that is laid out and shown. A failure here
  // makes QtTest skip the test function.
  QVERIFY(QTest::qWaitForWindowExposed(window_.get(), DeadlineMs()));
}

void StringGridAccessibleTest::cleanup() {
  // The window goes first and takes the grid with it; only then are the objects its cells point to
  // destroyed.
  window_.reset();
  grid_ = nullptr;
  header_ = nullptr;
  other_ = nullptr;
  objects_.clear();
}

// Gives each cell a text of its own, such as "r1c0" for row 1, column 0, so that a swapped row and
// column shows up in a comparison. The rows are made before their cells are written.
void StringGridAccessibleTest::Fill(int rows) {
  grid_->SetRowCount(rows);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < 3; ++col) {
      grid_->SetCells(col, row, QStringLiteral("r%1c%2").arg(row).arg(col));
    }
  }
}

// Qt keeps the interface and hands out the same one for the same widget, so callers compare
// pointers and never delete it.
QAccessibleInterface* StringGridAccessibleTest::Table() const {
  return QAccessible::queryAccessibleInterface(grid_);
}

QAccessibleTableInterface* StringGridAccessibleTest::TableOf() const {
  QAccessibleInterface* table = Table();
  return table != nullptr ? table->tableInterface() : nullptr;
}

// Takes the row first, as Qt's table interface does, while the grid's own calls take the column
// first. Null means either no table or no such cell.
QAccessibleInterface* StringGridAccessibleTest::Cell(int row, int column) const {
  QAccessibleTableInterface* table = TableOf();
  return table != nullptr ? table->cellAt(row, column) : nullptr;
}

void StringGridAccessibleTest::gridIsATableOfItsRowsAndColumns() {
  Fill(4);
  QAccessibleInterface* table = Table();
  QVERIFY(table != nullptr);
  QCOMPARE(table->role(), QAccessible::Table);
  QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Things"));
  QVERIFY(TableOf() != nullptr);
  QCOMPARE(TableOf()->rowCount(), 4);
  QCOMPARE(TableOf()->columnCount(), 3);
  QCOMPARE(table->childCount(), 12);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      QAccessibleInterface* cell = Cell(row, col);
      QVERIFY(cell != nullptr);
      QCOMPARE(cell->role(), QAccessible::Cell);
      QCOMPARE(cell->text(QAccessible::Name), grid_->Cells(col, row));
      QAccessibleTableCellInterface* place = cell->tableCellInterface();
      QVERIFY(place != nullptr);
      QCOMPARE(place->rowIndex(), row);
      QCOMPARE(place->columnIndex(), col);
      QCOMPARE(place->table(), table);
      QCOMPARE(cell->parent(), table);
      // Row by row: the child index and the cell agree both ways, and the cell is the same one
      // each time it is asked for.
      QCOMPARE(table->child(row * 3 + col), cell);
      // With three columns, row 2, column 1 is child 2 * 3 + 1 = 7.
      QCOMPARE(table->indexOfChild(cell), row * 3 + col);
      QCOMPARE(Cell(row, col), cell);
    }
  }
  // One past the end each way: rows run 0 to 3, columns 0 to 2 and children 0 to 11.
  QCOMPARE(Cell(4, 0), nullptr);
  QCOMPARE(Cell(0, 3), nullptr);
  QCOMPARE(table->child(12), nullptr);
}

void StringGridAccessibleTest::cellIsNamedByItsTextAndItsObjectsWords_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("words");  // the object's; "-" for no object at all
  QTest::addColumn<QString>("name");
  QTest::newRow("object with words") << "Editor"
                                     << "titled window"
                                     << "Editor, titled window";
  // Empty words add no separator, so the name equals that of a cell with no object.
  QTest::newRow("object without words") << "Editor"
                                        << ""
                                        << "Editor";
  QTest::newRow("no object") << "Editor"
                             << "-"
                             << "Editor";
  // The separator stays when only the text is empty, so the name starts with a comma.
  QTest::newRow("words, no text") << ""
                                  << "untitled window"
                                  << ", untitled window";
}

void StringGridAccessibleTest::cellIsNamedByItsTextAndItsObjectsWords() {
  QFETCH(QString, text);
  QFETCH(QString, words);
  QFETCH(QString, name);
  Fill(2);
  // Column 0, row 1: the cell read below as Cell(1, 0). This replaces the "r1c0" from Fill.
  grid_->SetCells(0, 1, text);
  if (words != QStringLiteral("-")) {
    objects_.push_back(std::make_unique<Described>(words));
    grid_->SetObjects(0, 1, objects_.back().get());
  }
  QCOMPARE(Cell(1, 0)->text(QAccessible::Name), name);
  QCOMPARE(Cell(0, 0)->text(QAccessible::Name), QStringLiteral("r0c0"));
}

void StringGridAccessibleTest::columnHeadersAreTheHeaderSections() {
  Fill(2);
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(header_);
  QVERIFY(bar != nullptr);
  QCOMPARE(bar->childCount(), 3);
  for (int col = 0; col < 3; ++col) {
    QAccessibleInterface* section = bar->child(col);
    QVERIFY(section != nullptr);
    QCOMPARE(section->role(), QAccessible::ColumnHeader);
    QCOMPARE(section->text(QAccessible::Name), kHeaders[col]);
    QCOMPARE(section->parent(), bar);
    QCOMPARE(bar->indexOfChild(section), col);
    const QList<QAccessibleInterface*> headers =
        Cell(1, col)->tableCellInterface()->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    // The very interface the bar returns as its child, not a second one with the same name.
    QCOMPARE(headers.first(), section);
    QCOMPARE(TableOf()->columnDescription(col), kHeaders[col]);
    // The section lies on the screen where the bar draws it.
    const QRect expected(header_->mapToGlobal(QPoint(header_->SectionLeft(col), 0)),
                         QSize(90, header_->height()));
    QCOMPARE(section->rect(), expected);
    QCOMPARE(bar->childAt(expected.center().x(), expected.center().y()), section);
  }
  // A section's new text is its new name.
  header_->Sections()->Items(1)->SetText(QStringLiteral("Handle"));
  QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("Handle"));
}

void StringGridAccessibleTest::gridWithoutHeaderBarHasNoColumnHeaders() {
  Fill(1);
  grid_->SetColumnHeader(nullptr);
  QVERIFY(Cell(0, 0)->tableCellInterface()->columnHeaderCells().isEmpty());
  QCOMPARE(TableOf()->columnDescription(0), QString());
  // A bar that goes takes its headers with it.
  grid_->SetColumnHeader(header_);
  // Deleted while the grid still has it as its header, with no call to detach it first. Deletion
  // also removes it from the window's children, so cleanup does not delete it again.
  delete header_;
  header_ = nullptr;
  QVERIFY(Cell(0, 1)->tableCellInterface()->columnHeaderCells().isEmpty());
}

void StringGridAccessibleTest::currentRowIsTheSelectedRow() {
  Fill(5);
  grid_->SetRow(2);
  QCOMPARE(TableOf()->selectedRowCount(), 1);
  QCOMPARE(TableOf()->selectedRows(), QList<int>{2});
  QCOMPARE(TableOf()->selectedCellCount(), 3);
  // Left to right along the row. The outer parentheses keep the macro from splitting the list at
  // its commas.
  QCOMPARE(TableOf()->selectedCells(),
           (QList<QAccessibleInterface*>{Cell(2, 0), Cell(2, 1), Cell(2, 2)}));
  for (int row = 0; row < 5; ++row) {
    QCOMPARE(TableOf()->isRowSelected(row), row == 2);
    for (int col = 0; col < 3; ++col) {
      QCOMPARE(Cell(row, col)->state().selected, row == 2);
      QVERIFY(Cell(row, col)->state().selectable);
      QCOMPARE(Cell(row, col)->tableCellInterface()->isSelected(), row == 2);
    }
  }
  // The selected row crosses all three columns, yet none of them counts as selected.
  QCOMPARE(TableOf()->selectedColumnCount(), 0);
}

void StringGridAccessibleTest::selectingARowThroughTheTableMovesTheCurrentRow() {
  Fill(5);
  QVERIFY(TableOf()->selectRow(3));
  QCOMPARE(grid_->Row(), 3);
  // Rows the grid does not have, and taking the one selection away, are refused.
  QVERIFY(!TableOf()->selectRow(5));
  QVERIFY(!TableOf()->selectRow(-1));
  QVERIFY(!TableOf()->unselectRow(3));
  QVERIFY(!TableOf()->selectColumn(1));
  QCOMPARE(grid_->Row(), 3);
}

void StringGridAccessibleTest::focusIsOnTheCurrentRowsFirstCell() {
  Fill(3);
  grid_->SetRow(1);
  // A widget has the focus only in the active window, so without this both waits below would run
  // out.
  QVERIFY(Activate(window_.get()));
  // Row 1 is already current here, which shows that being current is not enough for a cell to
  // report the focus.
  other_->setFocus();
  QVERIFY(WaitFor([&] { return other_->hasFocus(); }));
  QVERIFY(!Cell(1, 0)->state().focused);
  QCOMPARE(Table()->focusChild(), nullptr);
  grid_->setFocus();
  QVERIFY(WaitFor([&] { return grid_->hasFocus(); }));
  QCOMPARE(Table()->focusChild(), Cell(1, 0));
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      QCOMPARE(Cell(row, col)->state().focused, row == 1 && col == 0);
      QVERIFY(Cell(row, col)->state().focusable);
    }
  }
}

void StringGridAccessibleTest::cellsAreWhereTheyAreDrawn() {
  Fill(3);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QRect drawn = grid_->CellRect(col, row);
      // CellRect counts from the viewport's corner, whereas accessibility rectangles are in screen
      // coordinates.
      const QRect expected(grid_->viewport()->mapToGlobal(drawn.topLeft()), drawn.size());
      QCOMPARE(Cell(row, col)->rect(), expected);
      QCOMPARE(Table()->childAt(expected.center().x(), expected.center().y()), Cell(row, col));
    }
  }
  // Below the last row and right of the last column there is no cell.
  const QPoint below = grid_->viewport()->mapToGlobal(QPoint(10, 3 * kRowHeight + 5));
  QCOMPARE(Table()->childAt(below.x(), below.y()), nullptr);
  // x is 3 * 90 + 5 = 275, past the last column but still inside the 300 pixel grid, and y = 3 is
  // within the first row.
  const QPoint right = grid_->viewport()->mapToGlobal(QPoint(3 * 90 + 5, 3));
  QCOMPARE(Table()->childAt(right.x(), right.y()), nullptr);
}

void StringGridAccessibleTest::rowsScrolledAwayAreOffscreen() {
  Fill(40);
  grid_->SetRow(39);
  // Makes sure the grid did scroll; otherwise row 0 would still be in view and the next check
  // would mean nothing.
  QVERIFY(grid_->TopRow() > 0);
  QVERIFY(Cell(0, 0)->state().offscreen);
  QVERIFY(!Cell(39, 0)->state().offscreen);
  QVERIFY(!Cell(39, 0)->state().invisible);
  // Row 39 stays scrolled into view, so the change to invisible comes from the window alone.
  window_->hide();
  QVERIFY(Cell(39, 0)->state().invisible);
}

void StringGridAccessibleTest::fewerRowsLeaveNoCellBehindAndTheDescriptionCounts() {
  Fill(4);
  QCOMPARE(Table()->text(QAccessible::Description), QStringLiteral("4 rows"));
  QAccessibleInterface* last = Cell(3, 1);
  // The id is kept because the pointer may be deleted with its row; looking up an id that is gone
  // gives null instead.
  const QAccessible::Id lastId = QAccessible::uniqueId(last);
  QVERIFY(last->isValid());
  // Every column's BeginUpdate needs its EndUpdate after the row count changes; the table is read
  // again only once all three are closed.
  for (int col = 0; col < 3; ++col) {
    grid_->Cols(col).BeginUpdate();
  }
  grid_->SetRowCount(1);
  for (int col = 0; col < 3; ++col) {
    grid_->Cols(col).EndUpdate();
  }
  QCOMPARE(TableOf()->rowCount(), 1);
  QCOMPARE(Table()->childCount(), 3);
  QCOMPARE(Cell(3, 1), nullptr);
  // A reader that kept the old cell finds it gone rather than reading another row.
  if (QAccessibleInterface* kept = QAccessible::accessibleInterface(lastId)) {
    // Reached only if the interface is still registered. Either outcome passes, as long as a kept
    // cell is no longer valid or counted as a child.
    QVERIFY(!kept->isValid());
    QCOMPARE(Table()->indexOfChild(kept), -1);
  }
  // One row takes the singular, unlike the "4 rows" above.
  QCOMPARE(Table()->text(QAccessible::Description), QStringLiteral("1 row"));
}

QTEST_MAIN(StringGridAccessibleTest)
#include "StringGridAccessibleTest.moc"
