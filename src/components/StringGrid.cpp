#include "components/StringGrid.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "components/FontCacheBound.h"
#include "components/HeaderControl.h"
#include "components/StringGridNotices.h"

namespace {

constexpr int kDefaultColCount = 3;
constexpr int kDefaultRowHeight = 14;
constexpr int kDefaultColWidth = 280;
constexpr int kWheelNotch = 120;
constexpr int kHorizontalStep = 8;

}  // namespace

struct StringGrid::Impl {
  explicit Impl(StringGrid* grid) : q(grid) {}

  StringGrid* q;
  std::vector<std::unique_ptr<GridColumn>> columns;
  std::vector<int> widths;
  int rowCount = 1;
  int row = 0;
  int rowHeight = kDefaultRowHeight;
  int defaultColWidth = kDefaultColWidth;
  GridCanvas canvas;
  FontCacheBound* fontCache = nullptr;
  QPointer<QMenu> popup;
  QPointer<HeaderControl> header;
  int wheelRemainder = 0;
  bool selecting = false;
  bool rangesStale = false;
  // What assistive technology was last told: the contents are told of as a whole once they have
  // been written, the current row as it moves.
  bool contentChanged = false;
  int toldRowCount = 1;
  int toldRow = 0;

  bool Updating() const {
    return std::any_of(columns.begin(), columns.end(),
                       [](const auto& column) { return column->Updating(); });
  }

  // What the cells show changed: repainted at once, unless a column is being filled, in which
  // case the last EndUpdate repaints. Assistive technology is told at the same moments.
  void CellsChanged() {
    if (!Updating()) {
      if (rangesStale) {
        UpdateScrollBars();
      }
      q->viewport()->update();
      Tell();
    }
  }

  // Cell texts, objects or the row count changed.
  void ContentChanged() {
    contentChanged = true;
    CellsChanged();
  }

  void Tell() {
    if (contentChanged) {
      contentChanged = false;
      const bool rowCountChanged = rowCount != toldRowCount;
      toldRowCount = rowCount;
      toldRow = row;
      if (StringGridNotices* listener = StringGridNotices::Listener()) {
        listener->ContentChanged(q, rowCountChanged);
      }
    } else if (row != toldRow) {
      const int oldRow = toldRow;
      toldRow = row;
      if (StringGridNotices* listener = StringGridNotices::Listener()) {
        listener->CurrentRowChanged(q, oldRow);
      }
    }
  }

  // A list filled a row at a time changes the row count once per row; the scroll bars (and
  // whatever their range changes set off) follow once, when the filling ends; only so few rows
  // that the view's top row is gone move the view at once.
  void RowCountChanged() {
    if (Updating() && q->TopRow() <= std::max(0, rowCount - q->VisibleRowCount())) {
      rangesStale = true;
    } else {
      UpdateScrollBars();
    }
  }

  void AddColumn() {
    columns.push_back(std::make_unique<GridColumn>([this] { ContentChanged(); }));
    columns.back()->Resize(rowCount);
    widths.push_back(defaultColWidth);
  }

  int TotalWidth() const {
    int total = 0;
    for (int width : widths) {
      total += width;
    }
    return total;
  }

  int LeftOffset() const { return q->horizontalScrollBar()->value(); }

  // The column under a viewport x, or -1 right of the last column.
  int ColAt(int x) const {
    int left = -LeftOffset();
    for (std::size_t col = 0; col < widths.size(); ++col) {
      if (x >= left && x < left + widths[col]) {
        return static_cast<int>(col);
      }
      left += widths[col];
    }
    return -1;
  }

  void UpdateScrollBars() {
    rangesStale = false;
    const int visible = q->VisibleRowCount();
    QScrollBar* vertical = q->verticalScrollBar();
    vertical->setRange(0, std::max(0, rowCount - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    QScrollBar* horizontal = q->horizontalScrollBar();
    const int viewWidth = q->viewport()->width();
    horizontal->setRange(0, std::max(0, TotalWidth() - viewWidth));
    horizontal->setPageStep(std::max(1, viewWidth));
    horizontal->setSingleStep(kHorizontalStep);
  }

  void ScrollIntoView(int target) {
    if (rangesStale) {
      UpdateScrollBars();
    }
    QScrollBar* vertical = q->verticalScrollBar();
    const int top = vertical->value();
    const int visible = q->VisibleRowCount();
    if (target < top) {
      vertical->setValue(target);
    } else if (target >= top + visible) {
      vertical->setValue(target - visible + 1);
    }
  }

  void MoveBy(int rows) { q->SetRow(row + rows); }

  // A page is the rows wholly in view; the view moves by the same amount so that the current
  // row keeps its place on the screen where it can.
  void MovePage(int direction) {
    const int page = q->VisibleRowCount();
    QScrollBar* vertical = q->verticalScrollBar();
    vertical->setValue(vertical->value() + direction * page);
    q->SetRow(row + direction * page);
  }

  void OpenPopup(QPoint globalPosition) const {
    if (popup != nullptr) {
      popup->popup(globalPosition);
    }
  }
};

StringGrid::StringGrid(QWidget* parent)
    : QAbstractScrollArea(parent), d_(std::make_unique<Impl>(this)) {
  // The cells' texts are whatever the windows call themselves.
  d_->fontCache = new FontCacheBound(this);
  d_->canvas.SetFontCacheBound(d_->fontCache);
  // Every widget of the window shares the window's font data, which keeps the old caches alive:
  // the window takes an equal font of its own, and its widgets with it.
  connect(d_->fontCache, &FontCacheBound::Renewed, this, [this] {
    QWidget* top = window();
    const QFont same = FontCacheBound::Detached(top->font());
    top->setFont(QFont());
    top->setFont(same);
  });
  for (int col = 0; col < kDefaultColCount; ++col) {
    d_->AddColumn();
  }
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setTracking(true);
  horizontalScrollBar()->setTracking(true);
  // Every pixel of the view is painted here, the cells by their handler and the rest below.
  viewport()->setAutoFillBackground(false);
  // The popup opens on the release of the right button or the Applications key; Qt's own
  // context menu request (sent on the press) must not open anything.
  setContextMenuPolicy(Qt::PreventContextMenu);
  viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
  d_->UpdateScrollBars();
}

StringGrid::~StringGrid() = default;

int StringGrid::ColCount() const {
  return static_cast<int>(d_->columns.size());
}

int StringGrid::RowCount() const {
  return d_->rowCount;
}

void StringGrid::SetRowCount(int count) {
  count = std::max(1, count);
  if (count == d_->rowCount) {
    return;
  }
  d_->rowCount = count;
  for (auto& column : d_->columns) {
    column->Resize(count);
  }
  d_->row = std::min(d_->row, count - 1);
  d_->RowCountChanged();
  d_->ContentChanged();
}

int StringGrid::Row() const {
  return d_->row;
}

void StringGrid::SetRow(int row) {
  row = std::clamp(row, 0, d_->rowCount - 1);
  d_->ScrollIntoView(row);
  if (row == d_->row) {
    return;
  }
  d_->row = row;
  d_->CellsChanged();
}

int StringGrid::ColWidths(int col) const {
  return col >= 0 && col < ColCount() ? d_->widths[col] : 0;
}

void StringGrid::SetColWidths(int col, int width) {
  if (col < 0 || col >= ColCount()) {
    return;
  }
  width = std::max(0, width);
  if (d_->widths[col] == width) {
    return;
  }
  d_->widths[col] = width;
  d_->UpdateScrollBars();
  viewport()->update();
}

int StringGrid::DefaultRowHeight() const {
  return d_->rowHeight;
}

void StringGrid::SetDefaultRowHeight(int height) {
  d_->rowHeight = std::max(1, height);
  d_->UpdateScrollBars();
  d_->ScrollIntoView(d_->row);
  viewport()->update();
}

int StringGrid::DefaultColWidth() const {
  return d_->defaultColWidth;
}

GridColumn& StringGrid::Cols(int col) {
  return *d_->columns[static_cast<std::size_t>(std::clamp(col, 0, ColCount() - 1))];
}

QString StringGrid::Cells(int col, int row) const {
  return col >= 0 && col < ColCount() ? d_->columns[col]->Strings(row) : QString();
}

void StringGrid::SetCells(int col, int row, const QString& text) {
  if (col >= 0 && col < ColCount()) {
    d_->columns[col]->SetStrings(row, text);
  }
}

TObject* StringGrid::Objects(int col, int row) const {
  return col >= 0 && col < ColCount() ? d_->columns[col]->Objects(row) : nullptr;
}

void StringGrid::SetObjects(int col, int row, TObject* object) {
  if (col >= 0 && col < ColCount()) {
    d_->columns[col]->SetObjects(row, object);
  }
}

QRect StringGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= d_->rowCount) {
    return {};
  }
  int left = -d_->LeftOffset();
  for (int c = 0; c < col; ++c) {
    left += d_->widths[c];
  }
  return {left, (row - TopRow()) * d_->rowHeight, d_->widths[col], d_->rowHeight};
}

int StringGrid::RowAt(QPoint viewportPoint) const {
  if (viewportPoint.y() < 0) {
    return -1;
  }
  const int row = TopRow() + viewportPoint.y() / d_->rowHeight;
  return row < d_->rowCount ? row : -1;
}

int StringGrid::TopRow() const {
  return verticalScrollBar()->value();
}

int StringGrid::VisibleRowCount() const {
  return std::max(1, viewport()->height() / d_->rowHeight);
}

const FontCacheBound& StringGrid::FontCache() const {
  return *d_->fontCache;
}

GridCanvas& StringGrid::Canvas() {
  return d_->canvas;
}

void StringGrid::SetPopupMenu(QMenu* menu) {
  d_->popup = menu;
}

QMenu* StringGrid::PopupMenu() const {
  return d_->popup;
}

void StringGrid::SetColumnHeader(HeaderControl* header) {
  d_->header = header;
}

HeaderControl* StringGrid::ColumnHeader() const {
  return d_->header;
}

void StringGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QColor window = palette().color(QPalette::Active, QPalette::Base);
  const QColor windowText = palette().color(QPalette::Active, QPalette::Text);
  GridCanvas& canvas = d_->canvas;
  canvas.SetFont(font());
  canvas.Begin(&painter);

  const QRect area = viewport()->rect();
  const QRect dirty = event->rect();
  const int left = -d_->LeftOffset();
  int y = 0;
  // Left to right, top to bottom: a text that runs past its cell is painted over by the next
  // cell's fill, or by the fill right of the last column below.
  for (int row = TopRow(); row < d_->rowCount && y < area.height(); ++row, y += d_->rowHeight) {
    if (y + d_->rowHeight <= dirty.top() || y > dirty.bottom()) {
      continue;
    }
    GridDrawState state;
    state.selected = row == d_->row;
    int x = left;
    for (int col = 0; col < ColCount(); ++col) {
      const int width = d_->widths[col];
      if (width > 0 && x + width > 0 && x < area.width()) {
        canvas.SetBrushColor(window);
        canvas.SetFontColor(windowText);
        canvas.SetFont(font());
        emit OnDrawCell(this, col, row, QRect(x, y, width, d_->rowHeight), state);
      }
      x += width;
    }
  }

  canvas.SetBrushColor(window);
  const int right = left + d_->TotalWidth();
  if (right < area.width()) {
    canvas.FillRect(QRect(right, 0, area.width() - right, area.height()));
  }
  if (y < area.height()) {
    canvas.FillRect(QRect(0, y, area.width(), area.height() - y));
  }
  canvas.End();
  d_->fontCache->RenewIfDue();
}

void StringGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (StringGridNotices* listener = StringGridNotices::Listener()) listener->FocusIn(this);
}

void StringGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  d_->UpdateScrollBars();
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
      d_->MoveBy(-1);
      break;
    case Qt::Key_Down:
    case Qt::Key_Right:
      d_->MoveBy(1);
      break;
    case Qt::Key_PageUp:
      d_->MovePage(-1);
      break;
    case Qt::Key_PageDown:
      d_->MovePage(1);
      break;
    case Qt::Key_Home:
      SetRow(0);
      break;
    case Qt::Key_End:
      SetRow(d_->rowCount - 1);
      break;
    case Qt::Key_Menu:
      break;  // the menu opens on the release
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void StringGrid::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Menu && !event->isAutoRepeat()) {
    d_->OpenPopup(viewport()->mapToGlobal(QPoint(0, 0)));
    event->accept();
    return;
  }
  QAbstractScrollArea::keyReleaseEvent(event);
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    SelectCellAt(event->position().toPoint());
  }
  event->accept();
}

void StringGrid::SelectCellAt(QPoint point) {
  // Only a press on a cell moves the selection: below the last row or right of the last column
  // there is no cell.
  const int row = RowAt(point);
  if (row >= 0 && d_->ColAt(point.x()) >= 0) {
    SetRow(row);
  }
  d_->selecting = true;
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
  // Dragging with the left button held carries the selection along; rows only, no column sizing.
  if (d_->selecting && (event->buttons() & Qt::LeftButton) != 0) {
    const int row = RowAt(event->position().toPoint());
    if (row >= 0) {
      SetRow(row);
    }
  }
  event->accept();
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    d_->selecting = false;
  } else if (event->button() == Qt::RightButton &&
             viewport()->rect().contains(event->position().toPoint())) {
    d_->OpenPopup(event->globalPosition().toPoint());
  }
  event->accept();
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The second press of the pair arrives as this event: it selects like a press, so the double
    // click acts on the row under the mouse, or on the current row below the last one.
    SelectCellAt(event->position().toPoint());
    emit OnDblClick(this);
  }
  event->accept();
}

void StringGrid::wheelEvent(QWheelEvent* event) {
  d_->wheelRemainder += event->angleDelta().y();
  const int notches = d_->wheelRemainder / kWheelNotch;
  d_->wheelRemainder -= notches * kWheelNotch;
  if (notches != 0) {
    // A notch towards the user (a negative delta) moves down the list.
    d_->MoveBy(-notches);
  }
  event->accept();
}

void StringGrid::scrollContentsBy(int /*dx*/, int /*dy*/) {
  // A row count lowered while the columns are filled can move the view; the last EndUpdate
  // repaints it then.
  d_->CellsChanged();
}
