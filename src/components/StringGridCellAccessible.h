#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class StringGrid;

// One cell of the string grid as assistive technology sees it. Its name is the cell's text,
// followed by what the cell's object says it shows besides (the mark before a title, say).
class StringGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  StringGridCellAccessible(StringGrid* grid, int row, int column);

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  bool isSelected() const override;
  int columnExtent() const override { return 1; }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  int columnIndex() const override { return column_; }
  int rowExtent() const override { return 1; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int rowIndex() const override { return row_; }
  QAccessibleInterface* table() const override;

 private:
  QPointer<StringGrid> grid_;
  int row_;
  int column_;
};
