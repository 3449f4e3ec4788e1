#include "components/StringGridCellAccessible.h"

#include <QWindow>

#include "components/HeaderControl.h"
#include "components/StringGrid.h"
#include "components/TObject.h"

StringGridCellAccessible::StringGridCellAccessible(StringGrid* grid, int row, int column)
    : grid_(grid), row_(row), column_(column) {}

bool StringGridCellAccessible::isValid() const {
  // A cell of a row that a smaller list no longer has is gone.
  return grid_ != nullptr && row_ >= 0 && row_ < grid_->RowCount() && column_ >= 0 &&
         column_ < grid_->ColCount();
}

QWindow* StringGridCellAccessible::window() const {
  return grid_ != nullptr ? grid_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* StringGridCellAccessible::parent() const {
  return grid_ != nullptr ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
}

QAccessibleInterface* StringGridCellAccessible::table() const {
  return parent();
}

QString StringGridCellAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name || !isValid()) {
    return {};
  }
  QString name = grid_->Cells(column_, row_);
  if (const TObject* object = grid_->Objects(column_, row_); object != nullptr) {
    // The picture is drawn before the text but said after it: who walks down the list hears
    // what tells the rows apart first.
    if (const QString description = object->Description(); !description.isEmpty()) {
      name += QStringLiteral(", ") + description;
    }
  }
  return name;
}

QRect StringGridCellAccessible::rect() const {
  if (!isValid()) {
    return {};
  }
  const QRect cell = grid_->CellRect(column_, row_);
  return {grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
}

QAccessible::State StringGridCellAccessible::state() const {
  QAccessible::State state;
  if (!isValid()) {
    state.invalid = true;
    return state;
  }
  state.focusable = true;
  state.selectable = true;
  state.selected = isSelected();
  // Whole rows are selected; the first cell of the current row stands for it in the focus.
  state.focused = state.selected && column_ == 0 && grid_->hasFocus();
  if (!grid_->isVisible()) {
    state.invisible = true;
  } else if (!grid_->viewport()->rect().intersects(grid_->CellRect(column_, row_))) {
    state.offscreen = true;
  }
  return state;
}

void* StringGridCellAccessible::interface_cast(QAccessible::InterfaceType type) {
  return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                 : nullptr;
}

bool StringGridCellAccessible::isSelected() const {
  return isValid() && row_ == grid_->Row();
}

QList<QAccessibleInterface*> StringGridCellAccessible::columnHeaderCells() const {
  if (grid_ == nullptr || grid_->ColumnHeader() == nullptr) {
    return {};
  }
  // The header bar's section with the column's index names the column.
  QAccessibleInterface* header = QAccessible::queryAccessibleInterface(grid_->ColumnHeader());
  QAccessibleInterface* section = header != nullptr ? header->child(column_) : nullptr;
  if (section == nullptr) {
    return {};
  }
  return {section};
}
