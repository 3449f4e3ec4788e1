#include "components/GridColumn.h"

#include <algorithm>
#include <utility>

GridColumn::GridColumn(std::function<void()> changed) : changed_(std::move(changed)) {}

void GridColumn::BeginUpdate() {
  ++updateCount_;
}

// Brackets nest: after two BeginUpdate calls only the second EndUpdate reports a change. A surplus
// call is ignored.
void GridColumn::EndUpdate() {
  if (updateCount_ == 0) {
    return;
  }
  --updateCount_;
  if (updateCount_ == 0) {
    Changed();
  }
}

QString GridColumn::Strings(int row) const {
  return row >= 0 && row < Count() ? texts_[row] : QString();
}

void GridColumn::SetStrings(int row, const QString& text) {
  // A row the grid does not have is no cell: the write is dropped rather than growing the column
  // behind the grid's back.
  if (row < 0 || row >= Count()) {
    return;
  }
  texts_[row] = text;
  Changed();
}

TObject* GridColumn::Objects(int row) const {
  return row >= 0 && row < Count() ? objects_[row] : nullptr;
}

void GridColumn::SetObjects(int row, TObject* object) {
  if (row < 0 || row >= Count()) {
    return;
  }
  objects_[row] = object;
  Changed();
}

void GridColumn::Clear() {
  for (QString& text : texts_) {
    text.clear();
  }
  for (TObject*& object : objects_) {
    object = nullptr;
  }
  Changed();
}

void GridColumn::Resize(int rows) {
  const auto size = static_cast<std::size_t>(std::max(0, rows));
  // A list is filled a row at a time. Growing by an eighth rather than doubling keeps the unused
  // room, and the old and new storage held at once while growing, small with 10,000 rows; the
  // moves cost little.
  if (size > texts_.capacity()) {
    const std::size_t room = std::max(size, texts_.capacity() + texts_.capacity() / 8);
    texts_.reserve(room);
    objects_.reserve(room);
  }
  texts_.resize(size);
  objects_.resize(size, nullptr);
}

void GridColumn::Changed() {
  if (changed_) {
    changed_();
  }
}
