#pragma once
// The place asked for again after the window manager first placed the window. Some window
// managers move a new window that is not wholly on one monitor to where they think it belongs
// (wholly on the screen, on the monitor they know of) whatever position it asked for; once they
// have placed it, they do move it where the program asks. The restored position is asked for
// once more then, so that a window comes back exactly where it was left; unless the window was
// moved after it was mapped, where the user has already put it elsewhere. A window wholly on a
// monitor is left alone: no manager moves one, and a move of the user's that crossed the
// reading would otherwise be undone.

#include <QRect>
#include <functional>
#include <optional>
#include <vector>

#include "platform/OwnWindow.h"

class FirstMapReplace {
 public:
  // What is read about the window once it has been mapped.
  struct Reading {
    OwnWindow::State state;
    // Its outer rectangle while it is shown normal.
    std::optional<QRect> outer;
    std::optional<RECT> client;
    // It was moved or sized since the map (the user, a pager).
    bool configuredSinceMap = false;
    // The manager has written the frame extents on it: a request before would take the frame
    // for part of the client (kwin then made the window a title bar taller).
    bool framed = true;
  };

  // The monitors as the first show found them: read then, since with a thousand windows under
  // the new one the server answered 90-330 ms late just after its map, and the window's first
  // paint waited behind that answer.
  void FirstShow(std::vector<QRect> monitors) { monitorsAtShow_ = std::move(monitors); }
  // The program placed the window there; before its first map, that is the place to hold to.
  // asPlaced: the top-left the toolkit's request gives, a pixel off where the toolkit's logical
  // pixels at a fractional scale reach no pixel at the place (only the desktop puts it there).
  void Placed(const QRect& outer, const QPoint& asPlaced);
  bool MappedOnce() const { return mappedOnce_; }

  // The first map: the place to hold to, when the window may not be there (the toolkit could
  // not reach it, or it is not wholly on a monitor). The monitors are read only where the first
  // show did not read them.
  std::optional<QRect> Mapped(const std::function<std::vector<QRect>()>& readMonitors);
  // Where the window is to go once more: nullopt where the manager has not placed it yet (kwin
  // holds a window it frames at the root's origin for a moment, and the place it is given next
  // is the manager's own), where it is maximized, where it is there already or where it was
  // moved since; a window still where the toolkit's request put it, a pixel off, was not moved.
  // A place the toolkit cannot reach stays held while the manager has not placed the window,
  // and once asked for, until the window was seen there and then elsewhere: under load kwin
  // placed the window only after the first reading, or carried out the toolkit's own earlier
  // request after the one asked here, and the window ended a pixel off. Asked a few times at
  // most, so that nothing fights the manager.
  std::optional<QRect> Again(const Reading& reading);
  // Whether the window's later moves are still to be read (Again called on each).
  bool Holding() const { return held_.has_value(); }

  static constexpr int kMostAsks = 3;

 private:
  std::optional<QRect> placeOnceMapped_;
  // The place to hold to after the first map, while it is not settled.
  std::optional<QRect> held_;
  int asks_ = 0;
  // Asked for, and not seen there yet.
  bool askPending_ = false;
  // Seen where it was asked to go, since the last ask.
  bool seenThere_ = false;
  // Where the toolkit's request put the window, when that is not the place asked for.
  std::optional<QPoint> offBy_;
  std::optional<std::vector<QRect>> monitorsAtShow_;
  bool mappedOnce_ = false;
};
