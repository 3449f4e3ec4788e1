#pragma once

#include <QString>
#include <functional>
#include <vector>

class TObject;

// The string list of one grid column: a text and an object slot per row, with update brackets
// that hold back the grid's repainting while many cells are written.
class GridColumn {
 public:
  explicit GridColumn(std::function<void()> changed);

  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }

  int Count() const { return static_cast<int>(texts_.size()); }
  QString Strings(int row) const;
  void SetStrings(int row, const QString& text);
  TObject* Objects(int row) const;
  void SetObjects(int row, TObject* object);
  // Empties every cell's text and object slot; the objects themselves are not freed.
  void Clear();
  void Resize(int rows);

 private:
  void Changed();

  std::function<void()> changed_;
  std::vector<QString> texts_;
  std::vector<TObject*> objects_;
  int updateCount_ = 0;
};
