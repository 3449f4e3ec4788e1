#pragma once
// The form's normal rectangle (outer, screen coordinates), followed while the form is neither
// maximized nor iconified, so that it is known in those states too, and the last one that spanned
// neither the work area's width nor its height. fluxbox gives a window its maximized geometry
// (the height first, then the width) before it sets the maximized state: a rectangle read in
// between passed for the normal one. Once the state says maximized, a normal rectangle that
// spans the work area's width or height gives way to the last one that spanned neither.
//
// fluxbox's steps need not span anything when they are read half done (the frame moved to the
// top, not yet grown; the borderless frame's extents with the old geometry). A user's move never
// writes the frame extents, while each of the manager's steps follows a write of them: the moves
// read after such a write, and those read with them before the event loop waits (the move and
// the resize of one step), are the manager's. When the state then says maximized, and the frame
// was written since the state last changed, the rectangle goes back to what it was before them.
// A manager that writes the state first (its maximized frame comes after) is left to the rule
// above.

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
  // The window manager wrote the window's frame extents (whatever their value), before the
  // moves read from now on.
  void FrameWritten();
  // The event loop is about to wait: a move read after this is one of its own.
  void Waited();
  // Read off the window, or what the window kept of a size given by someone else.
  void Set(const QRect& outer) { normal_ = outer; }
  // The window is maximized (or not), as a change of its state (stateChanged) or a reading
  // told: the manager's moves are taken back when its frame was written since the state last
  // changed, and a normal rectangle that spans the work area gives way to the last plain one;
  // spans is asked only then.
  void TakeBackMaximized(bool maximized, bool stateChanged,
                         const std::function<bool(const QRect&)>& spans);
  // Where nothing can place the window: the position read is kept for the next save.
  void KeepPosition(const QPoint& topLeft);

  const std::optional<QRect>& Get() const { return normal_; }

 private:
  struct Kept {
    std::optional<QRect> normal;
    std::optional<QRect> plain;
  };

  std::optional<QRect> normal_;
  std::optional<QRect> plain_;
  // The rectangles before the manager's moves that were read last, none since a move of
  // someone else's.
  std::optional<Kept> beforeManager_;
  bool frameWritten_ = false;     // since the last move read
  bool frameSinceState_ = false;  // since the last change of the state
  bool managerMoving_ = false;    // the last move read was the manager's, and the loop went on
};
