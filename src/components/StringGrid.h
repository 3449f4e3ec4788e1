#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QRect>
#include <memory>
#include <vector>

#include "components/GridCanvas.h"
#include "components/GridColumn.h"

class FontCacheBound;
class HeaderControl;
class QMenu;
class TObject;

// Of a cell's drawing state only "selected" matters to the program.
struct GridDrawState {
  bool selected = false;
};

// A grid of text cells whose every cell is drawn by the OnDrawCell handler: the grid itself
// neither fills, nor draws text, nor draws focus rectangles or grid lines. Whole rows are
// selected; the current row is the selected row. The row count never drops below 1. Assistive
// technology reads it as a table (StringGridAccessible).
class StringGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit StringGrid(QWidget* parent = nullptr);
  ~StringGrid() override;

  int ColCount() const;
  int RowCount() const;
  void SetRowCount(int count);  // below 1 becomes 1
  int Row() const;
  void SetRow(int row);  // clamped to the rows there are; scrolls it into view
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  int DefaultRowHeight() const;
  void SetDefaultRowHeight(int height);
  int DefaultColWidth() const;

  GridColumn& Cols(int col);
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString& text);
  TObject* Objects(int col, int row) const;
  void SetObjects(int col, int row, TObject* object);

  // The cell's area in viewport coordinates (scrolling taken into account).
  QRect CellRect(int col, int row) const;
  // The row under a viewport point, or -1 below the last row.
  int RowAt(QPoint viewportPoint) const;
  // The first row shown and the number of rows that fit wholly into the view.
  int TopRow() const;
  int VisibleRowCount() const;

  // Valid only while OnDrawCell runs.
  GridCanvas& Canvas();
  // What keeps the font caches bounded while the cells show ever new characters.
  const FontCacheBound& FontCache() const;

  // Opened when the right button is released over the grid, or the Applications key while the
  // grid has the focus.
  void SetPopupMenu(QMenu* menu);
  QMenu* PopupMenu() const;

  // The header bar whose sections, by index, name the columns to assistive technology.
  void SetColumnHeader(HeaderControl* header);
  HeaderControl* ColumnHeader() const;

 signals:
  void OnDrawCell(QObject* sender, int col, int row, const QRect& rect, GridDrawState state);
  void OnDblClick(QObject* sender);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // A left press (or the second press of a double click) at a viewport point.
  void SelectCellAt(QPoint point);

  struct Impl;
  std::unique_ptr<Impl> d_;
};
