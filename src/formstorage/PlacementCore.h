#pragma once
// The decisions of the form's own placement, away from the toolkit: what is read of the window
// from its desktop (OwnWindow) and what is asked of the toolkit (PlacementToolkit) and of the
// desktop. Rectangles are outer rectangles (frame included) in screen coordinates and pixels
// unless named otherwise.
//
// The phases, in the order a start meets them, each a part with its own state:
//  1. First show (FirstShow): the frame the window manager will draw is asked for, the minimum
//     size set, the monitors read, and the designed place placed, moved or cut into the work
//     area.
//  2. First-size settle (FirstSizeSettle): placed before its frame was known, the window is
//     placed again once the frame arrives, unless someone else sized it meanwhile.
//  3. Re-place after the first map (FirstMapReplace): a window the manager did not put where it
//     was placed, and that is not wholly on a monitor, is asked for its place once more; so is
//     one the toolkit put a pixel off, at a fractional scale where no logical pixel reaches the
//     place. Once mapped, such a place is asked of the desktop alone.
//  4. Unmaximize from the start (UnmaximizeFromStart): a window shown maximized before its first
//     map gets its normal rectangle when it is first made normal.
//  Throughout:
//  - the frame follower (FrameFollower) takes the normal window's frame and leaves a maximized
//    one's alone, whichever of state and frame the manager announces first;
//  - the minimum-size keeper (MinimumSizeKeeper) asks once for the minimum of a window sized
//    below it;
//  - the normal rectangle (NormalRectangle) follows moves and sizes of the normal window, and
//    gives a maximized frame read for a normal one back.
//
// Entered from the form's side at: the first show, the minimum size set, a move or resize the
// toolkit reports, the desktop's events (EventsArrived), the placement read for a save and the
// one restored, and the states the restore shows.

#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

#include "formstorage/FirstMapReplace.h"
#include "formstorage/FirstSizeSettle.h"
#include "formstorage/FrameFollower.h"
#include "formstorage/MinimumSizeKeeper.h"
#include "formstorage/NormalRectangle.h"
#include "formstorage/PlacementToolkit.h"
#include "formstorage/UnmaximizeFromStart.h"
#include "platform/OwnWindow.h"
#include "platform/WindowPlacement.h"

class PlacementCore {
 public:
  PlacementCore(OwnWindow& own, PlacementToolkit& toolkit);

  // How long the first show waits for the window manager to say what frame it will draw.
  static constexpr int kFrameExtentsTimeoutMs = 1000;

  // Before the window is first shown: its frame asked for, its designed place taken.
  void FirstShow(HWND window, const QRect& designedOuter);
  void SetMinimum(const QSize& outer);
  // The designed place, placed, moved or cut into the work area, as the first show placed it.
  void PlaceDesigned(const QRect& designedOuter);
  // Handles what arrived from the desktop (readSocket false: only what is queued, as before
  // each wait of the event loop).
  void EventsArrived(bool readSocket = true);
  // The toolkit reports a move or resize of the shown window.
  void MovedOrResized();

  // The placement record for a save: normal rectangle in workspace coordinates.
  void Read(WINDOWPLACEMENT& placement);
  // Where a stored normal rectangle (workspace coordinates) puts the window, and the work area
  // that was read for it; nullopt for a rectangle that is no placement.
  std::optional<QRect> Fit(const RECT& normal, QRect& workArea);
  void Place(const QRect& outer);
  // After a restore's Place: where the desktop cannot place the window, the position stored is
  // kept as it was for the next save.
  void KeepRestoredPosition(const RECT& normal, const QRect& workArea);
  // The restore shows the window normal or maximized.
  void ShowingNormal();
  void ShowingMaximized();

  const FrameExtents& Extents() const { return frame_.Extents(); }

 private:
  // Follows what the events read told, and what the events that came in meanwhile tell; the
  // frame written in the first changes was told to the normal rectangle already.
  void Follow(OwnWindow::Changes changes);
  OwnWindow::Changes FollowExtents();
  void FinishFirstSize();
  // At the first map, and at each move after it while the place is held.
  OwnWindow::Changes FollowFirstMap(bool firstMap);
  void FollowState();
  void KeepMinimumSize(const QRect& outer);
  void ApplyMinimum();
  // Whether the server holds the client the toolkit asked for: while a request is on its way,
  // the toolkit's geometry is already the new one and the server's still an older one, and an
  // event handled then (often one the toolkit reports late) reads the older.
  bool ServerAgrees();
  // The outer rectangle while the window is shown normal.
  std::optional<QRect> CurrentNormalOuter();
  // The same for a state already read.
  std::optional<QRect> CurrentNormalOuter(const OwnWindow::State& state);
  QRect WorkArea();
  std::vector<QRect> Monitors();
  bool Spans(const QRect& outer);

  OwnWindow& own_;
  PlacementToolkit& toolkit_;
  FrameFollower frame_;
  FirstSizeSettle settle_;
  FirstMapReplace firstMap_;
  UnmaximizeFromStart unmaximize_;
  MinimumSizeKeeper minimum_;
  NormalRectangle normal_;
  bool handlingEvents_ = false;
};
