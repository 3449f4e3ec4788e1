#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

#include "platform/WindowPlacement.h"
#include "platform/XPlacement.h"

class QSocketNotifier;
class QWidget;

// The placement of a top-level form through the original placement record. Rectangles of the
// record are outer rectangles (frame included) in workspace coordinates; the toolkit places the
// form by its frame's top-left and sizes it by its client area, so the frame extents the window
// manager reports are added and taken away here. The normal rectangle is followed while the form
// is neither maximized nor iconified, so that it is known in those states too.
class FormPlacement : public QObject {
  Q_OBJECT

 public:
  explicit FormPlacement(QWidget* form);
  ~FormPlacement() override;

  // Before the first show: asks the window manager for the frame it will draw, and places the
  // form with the outer rectangle (screen coordinates) it was designed with, moved or cut where
  // the work area cannot hold it whole.
  void PrepareFirstShow(const QRect& designedOuter);
  // The smallest outer size the user can give the form; a 0 leaves that limit to the platform.
  void SetMinTrackSize(const QSize& outer);

  HWND Handle() const;
  BOOL GetWindowPlacement(WINDOWPLACEMENT* placement);
  // Takes the record's normal rectangle, cut and moved so that the form is within reach
  // (ReachablePlacement); answers FALSE, with nothing changed, for a rectangle that is no
  // placement. A show command other than SW_HIDE (0) also sets the
  // state: normal, maximized, or iconified once the window manager manages the window.
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
  // The form's states, as the restore sets them before the first show.
  void ShowNormal();
  void ShowMaximized();
  // Posts the request to iconify the form (PostMessageA, WM_SYSCOMMAND, SC_MINIMIZE): carried out
  // by the event loop once the window manager manages the window.
  void PostMinimize();

  FrameExtents Extents() const { return extents_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Handles what arrived on the placement connection. Called by the socket notifier, after
  // every request of this class and before the event loop waits (readSocket false: only what is
  // queued), since a reply read anywhere may bring events along that the notifier then no
  // longer reports.
  void EventsArrived(bool readSocket = true);
  // Takes the frame extents the window carries now, when they are the normal window's: the
  // minimum size follows them, and a size set before they were known is set again. Answers what
  // changed meanwhile.
  XPlacement::Changes FollowExtents();
  // The window manager has placed the window for the first time: where it did not put it where
  // it was placed, it is asked once more. Answers what changed meanwhile.
  XPlacement::Changes FollowFirstMap();
  // A change of the window's state: extents taken just before a maximize are taken back.
  void FollowState();
  // A normal rectangle taken while the window was on its way to maximized is put back.
  void TakeBackMaximizedNormal(bool maximized);
  void FinishFirstSize();
  bool ServerAgrees() const;
  void KeepMinimumSize(const QRect& outer);
  // The toolkit's geometry of the form's client area, in the screen's pixels.
  QRect ToolkitClient() const;
  void ApplyMinimumSize();
  void Place(const QRect& outer);
  // The work area in screen coordinates.
  RECT WorkArea() const;
  // Whether the outer rectangle is as wide or as high as the work area, as a maximized one is.
  bool SpansWorkArea(const QRect& outer) const;
  // The monitors in screen coordinates; empty without an X server to ask.
  std::vector<QRect> Monitors() const;
  // The outer rectangle in screen coordinates while the form is shown in its normal state.
  std::optional<QRect> CurrentNormalOuter();
  // The same from the toolkit alone, where no X placement connection is there to ask.
  std::optional<QRect> ToolkitNormalOuter() const;

  QWidget* form_;
  XPlacement* x_;
  QSocketNotifier* notifier_ = nullptr;
  FrameExtents extents_;
  bool extentsKnown_ = false;
  // The size was set before the frame was known: corrected once the extents arrive.
  bool sizePending_ = false;
  // The client rectangle (root coordinates, the screen's pixels) last asked of the toolkit.
  QRect placedClient_;
  bool handlingEvents_ = false;
  // The extents before the last ones taken, and whether those were taken after the last change
  // of the window's state.
  FrameExtents extentsBefore_;
  bool extentsTakenSinceState_ = false;
  QSize minTrack_;
  // The size below the minimum the window was last given and asked to leave.
  std::optional<QSize> refusedSize_;
  std::optional<QRect> normalOuter_;
  // The last normal rectangle that spanned neither the work area's width nor its height.
  std::optional<QRect> plainNormalOuter_;
  // Where the form was placed before its window manager first placed it.
  std::optional<QRect> placeOnceMapped_;
  // The monitors as the first show found them, for the first map.
  std::optional<std::vector<QRect>> monitorsAtFirstShow_;
  bool mappedOnce_ = false;
  // The normal rectangle of a form shown maximized before it was ever mapped, until it is first
  // made normal.
  std::optional<QRect> unmaximizeTo_;
};
