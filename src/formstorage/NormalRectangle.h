#pragma once
// The form's normal rectangle (outer, screen coordinates), followed while the form is neither
// maximized nor iconified, so that it is known in those states too, and the last one that spanned
// neither the work area's width nor its height. fluxbox gives a window its maximized geometry
// (the height first, then the width) before it sets the maximized state: a rectangle read in
// between passed for the normal one. Once the state says maximized, a normal rectangle that
// spans the work area's width or height gives way to the last one that spanned neither.

#include <QRect>
#include <functional>
#include <optional>

class NormalRectangle {
 public:
  // The program asked for it: it is the normal rectangle now, and may be the only one known
  // when the window is maximized before any of its moves could be read back (a busy fluxbox).
  // One that spans the work area was asked for as it is: nothing earlier takes its place.
  void Placed(const QRect& outer, bool spans);
  // Read off the shown normal window after a move or resize.
  void Observed(const QRect& outer, bool spans);
  // Read off the window, or what the window kept of a size given by someone else.
  void Set(const QRect& outer) { normal_ = outer; }
  // The window is maximized (or not): a normal rectangle that spans the work area gives way to
  // the last plain one; spans is asked only then.
  void TakeBackMaximized(bool maximized, const std::function<bool(const QRect&)>& spans);
  // Where nothing can place the window: the position read is kept for the next save.
  void KeepPosition(const QPoint& topLeft);

  const std::optional<QRect>& Get() const { return normal_; }

 private:
  std::optional<QRect> normal_;
  std::optional<QRect> plain_;
};
