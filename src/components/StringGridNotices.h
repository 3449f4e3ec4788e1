#pragma once
// What a string grid tells of itself to whoever presents it to assistive technologies: the grid
// names no one, and the accessibility factory listens once it is installed (AccessibleFactory).

class StringGrid;

class StringGridNotices {
 public:
  virtual ~StringGridNotices() = default;

  // The cells were rewritten (and the row count changed when rowCountChanged).
  virtual void ContentChanged(StringGrid* grid, bool rowCountChanged) = 0;
  // The current row moved away from oldRow.
  virtual void CurrentRowChanged(StringGrid* grid, int oldRow) = 0;
  // The grid took the focus.
  virtual void FocusIn(StringGrid* grid) = 0;

  // The one listener of every grid; nullptr while none listens.
  static StringGridNotices* Listener();
  static void Listen(StringGridNotices* listener);
};
