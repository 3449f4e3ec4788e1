#pragma once
// The frame the window manager draws around the normal window, followed across maximizes. The
// frame of a maximized window is often thinner (no borders), yet the minimum size and the normal
// rectangle belong to the normal window and its frame. Window managers announce a maximize
// through two properties, the state and the frame extents, in either order; the extents are
// taken only when they were read while the window was normal and stayed so, and taken back when
// the state comes second.

#include <QRect>
#include <optional>

#include "platform/FrameExtents.h"
#include "platform/OwnWindow.h"

class FrameFollower {
 public:
  // What the extents' reading saw.
  struct Reading {
    OwnWindow::State state;
    std::optional<FrameExtents> extents;
    std::optional<RECT> client;
    QRect workArea;
    // A state change came in with the replies: the extents read may belong to either state.
    bool stateChangedMeanwhile = false;
    // The window is still as the program sized it before its frame was known (fluxbox frames a
    // window only once it is mapped), so a frame that fills the work area may be its own.
    bool asPlacedFrameless = false;
  };

  // The frame as the first show learnt it; unknown until extents arrive.
  void Start(const FrameExtents& extents, bool known);
  // Whether the reading's extents are the normal window's new frame, now taken.
  bool Take(const Reading& reading);
  // A change of the window's state: whether extents taken just before a maximize were taken
  // back.
  bool StateChanged(bool maximized);

  const FrameExtents& Extents() const { return extents_; }
  bool Known() const { return known_; }

 private:
  FrameExtents extents_;
  bool known_ = false;
  // The extents before the last ones taken, and whether those were taken after the last change
  // of the window's state.
  FrameExtents before_;
  bool takenSinceState_ = false;
};
