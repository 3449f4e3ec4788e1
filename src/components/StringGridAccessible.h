#pragma once

#include <QAccessibleWidget>
#include <QHash>

class StringGrid;

// The string grid as assistive technology sees it: a table of its rows and columns, whose cells
// carry their texts (and what the cell's object adds in words), whose column headers are the
// sections of the grid's header bar, and whose selected row is the current row. The grid's
// notices (StringGridNotices) reach the static functions below, which turn them into Qt's
// accessibility events: contents and row count after a rebuild, the current row, the focus.
class StringGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit StringGridAccessible(StringGrid* grid);
  ~StringGridAccessible() override;
  StringGridAccessible(const StringGridAccessible&) = delete;
  StringGridAccessible& operator=(const StringGridAccessible&) = delete;

  // The cells were rewritten (and the row count changed when rowCountChanged).
  static void ContentChanged(StringGrid* grid, bool rowCountChanged);
  // The current row moved away from oldRow.
  static void CurrentRowChanged(StringGrid* grid, int oldRow);
  // The grid took the focus: the focus lands on the current row's first cell.
  static void FocusIn(StringGrid* grid);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int /*row*/) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 1; }
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override;
  bool isColumnSelected(int /*column*/) const override { return false; }
  bool isRowSelected(int row) const override;
  bool selectRow(int row) override;
  bool selectColumn(int /*column*/) override { return false; }
  // One row is always selected: it moves, it is never taken away.
  bool unselectRow(int /*row*/) override { return false; }
  bool unselectColumn(int /*column*/) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

 private:
  StringGrid* Grid() const;
  void ForgetCells();

  static void SendSelection(StringGrid* grid, int row, QAccessible::Event type);
  static void SendFocus(StringGrid* grid);

  // The cells handed out so far, by child index; each is made on first demand and lives until
  // the contents change (a rebuild gives every cell a fresh identity, so that no reader keeps
  // a text of the old list) or the grid goes.
  mutable QHash<int, QAccessible::Id> cells_;
};
