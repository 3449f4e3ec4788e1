/*
 * Presents a grid to screen readers as a table whose children are numbered row by row, and turns
 * grid changes into accessibility events. Lookups by index, point, focus or selection go through
 * cellAt, which makes cells on demand and remembers their ids. A model reset empties that store,
 * so it has to be sent before events that name cells, or those would resolve to the old ones.
 */
#include "components/StringGridAccessible.h"

#include <QMetaObject>
#include <utility>

#include "components/HeaderControl.h"
#include "components/StringGrid.h"
#include "components/StringGridCellAccessible.h"

StringGridAccessible::StringGridAccessible(StringGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Table) {}

StringGridAccessible::~StringGridAccessible() {
  ForgetCells();
}

StringGrid* StringGridAccessible::Grid() const {
  return static_cast<StringGrid*>(widget());
}

// Empties the member before deleting anything, so the hash never holds ids of cells already
// deleted. Used by the destructor and by each model reset.
void StringGridAccessible::ForgetCells() {
  const QHash<int, QAccessible::Id> cells = std::exchange(cells_, {});
  for (const QAccessible::Id id : cells) {
    QAccessible::deleteAccessibleInterface(id);
  }
}

// The table interface is a second base class, so the cast must adjust the pointer before it
// becomes void*; other types go to the base class.
void* StringGridAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) {
    return static_cast<QAccessibleTableInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QString StringGridAccessible::text(QAccessible::Text t) const {
  // A description set on the widget itself takes precedence over the row count.
  if (t == QAccessible::Description && Grid()->accessibleDescription().isEmpty()) {
    // Changes with every rebuild that changes the row count, and is announced then.
    const int rows = Grid()->RowCount();
    return rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows);
  }
  return QAccessibleWidget::text(t);
}

int StringGridAccessible::childCount() const {
  return Grid()->RowCount() * Grid()->ColCount();
}

// Undoes the row * columns + column numbering: with 3 columns, index 7 gives row 2, column 1. The
// columns check also keeps the division from running with zero.
QAccessibleInterface* StringGridAccessible::child(int index) const {
  const int columns = Grid()->ColCount();
  if (index < 0 || index >= childCount() || columns <= 0) {
    return nullptr;
  }
  return cellAt(index / columns, index % columns);
}

int StringGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // Only this grid's cells are its children.
  QAccessibleTableCellInterface* cell =
      child != nullptr ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
  // A cell that outlived a shrink of the grid reports itself invalid and gets -1 rather than an
  // index past the end.
  if (cell == nullptr || cell->table() != this || !child->isValid()) {
    return -1;
  }
  return cell->rowIndex() * Grid()->ColCount() + cell->columnIndex();
}

QAccessibleInterface* StringGridAccessible::childAt(int x, int y) const {
  StringGrid* grid = Grid();
  // Qt passes screen coordinates, while RowAt and CellRect work in viewport coordinates.
  const QPoint point = grid->viewport()->mapFromGlobal(QPoint(x, y));
  const int row = grid->RowAt(point);
  if (row < 0) {
    return nullptr;
  }
  for (int column = 0; column < grid->ColCount(); ++column) {
    if (grid->CellRect(column, row).contains(point)) {
      return cellAt(row, column);
    }
  }
  // The point is level with a row but outside its cells, for example to the right of the last
  // column.
  return nullptr;
}

QAccessibleInterface* StringGridAccessible::focusChild() const {
  return Grid()->hasFocus() ? cellAt(Grid()->Row(), 0) : nullptr;
}

QAccessibleInterface* StringGridAccessible::cellAt(int row, int column) const {
  StringGrid* grid = Grid();
  if (row < 0 || row >= grid->RowCount() || column < 0 || column >= grid->ColCount()) {
    return nullptr;
  }
  const int index = row * grid->ColCount() + column;
  if (const auto found = cells_.constFind(index); found != cells_.cend()) {
    // The id is looked up again instead of keeping a pointer, because Qt's cache owns the
    // interface; if it no longer knows the id, a new cell replaces the entry.
    if (QAccessibleInterface* cell = QAccessible::accessibleInterface(found.value())) {
      return cell;
    }
  }
  auto* cell = new StringGridCellAccessible(grid, row, column);
  cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
  return cell;
}

// Exactly one whole row is selected, so the count equals the number of columns.
int StringGridAccessible::selectedCellCount() const {
  return columnCount();
}

QList<QAccessibleInterface*> StringGridAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  for (int column = 0; column < columnCount(); ++column) {
    cells << cellAt(Grid()->Row(), column);
  }
  return cells;
}

QString StringGridAccessible::columnDescription(int column) const {
  // Row 0 serves any column since the grid keeps at least one row; a column out of range yields
  // null and an empty description.
  if (QAccessibleInterface* cell = cellAt(0, column)) {
    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    if (!headers.isEmpty()) {
      return headers.first()->text(QAccessible::Name);
    }
  }
  return {};
}

int StringGridAccessible::columnCount() const {
  return Grid()->ColCount();
}

int StringGridAccessible::rowCount() const {
  return Grid()->RowCount();
}

QList<int> StringGridAccessible::selectedRows() const {
  return {Grid()->Row()};
}

bool StringGridAccessible::isRowSelected(int row) const {
  return row == Grid()->Row();
}

bool StringGridAccessible::selectRow(int row) {
  if (row < 0 || row >= Grid()->RowCount()) {
    return false;
  }
  Grid()->SetRow(row);
  return true;
}

// Qt calls this while delivering the ModelReset that ContentChanged sends.
void StringGridAccessible::modelChange(QAccessibleTableModelChangeEvent* /*event*/) {
  ForgetCells();
}

void StringGridAccessible::SendSelection(StringGrid* grid, int row, QAccessible::Event type) {
  // After a rebuild with fewer rows the old row may no longer exist, and its child indexes would
  // be invalid.
  if (row < 0 || row >= grid->RowCount()) {
    return;
  }
  for (int column = 0; column < grid->ColCount(); ++column) {
    QAccessibleEvent event(grid, type);
    // One event per cell, addressed by child index: row 2 of a 3-column grid sends 6, 7 and 8.
    event.setChild(row * grid->ColCount() + column);
    QAccessible::updateAccessibility(&event);
  }
}

void StringGridAccessible::SendFocus(StringGrid* grid) {
  QAccessibleEvent event(grid, QAccessible::Focus);
  event.setChild(grid->Row() * grid->ColCount());
  QAccessible::updateAccessibility(&event);
}

void StringGridAccessible::ContentChanged(StringGrid* grid, bool rowCountChanged) {
  if (!QAccessible::isActive()) {
    return;
  }
  // Goes first so that the selection and focus events below reach newly made cells.
  QAccessibleTableModelChangeEvent reset(grid, QAccessibleTableModelChangeEvent::ModelReset);
  QAccessible::updateAccessibility(&reset);
  if (rowCountChanged) {
    QAccessibleEvent description(grid, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
  }
  SendSelection(grid, grid->Row(), QAccessible::SelectionAdd);
  if (grid->hasFocus()) {
    SendFocus(grid);
  }
}

void StringGridAccessible::CurrentRowChanged(StringGrid* grid, int oldRow) {
  if (!QAccessible::isActive()) {
    return;
  }
  SendSelection(grid, oldRow, QAccessible::SelectionRemove);
  SendSelection(grid, grid->Row(), QAccessible::SelectionAdd);
  if (grid->hasFocus()) {
    SendFocus(grid);
  }
}

void StringGridAccessible::FocusIn(StringGrid* grid) {
  if (!QAccessible::isActive()) {
    return;
  }
  // Qt announces the focus of the grid itself once the focus-in event has been handled; the
  // cell's focus comes after it, or readers would stop at the table.
  QMetaObject::invokeMethod(
      grid,
      [grid] {
        // Checked again because the focus may have moved on before the queued call runs; with the
        // grid as context, Qt drops the call if the grid is destroyed first.
        if (grid->hasFocus() && QAccessible::isActive()) {
          SendFocus(grid);
        }
      },
      Qt::QueuedConnection);
}
