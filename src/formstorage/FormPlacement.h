#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <optional>
#include <utility>

#include "formstorage/PlacementCore.h"
#include "formstorage/PlacementToolkit.h"
#include "platform/WindowPlacement.h"

class QSocketNotifier;
class QWidget;

// The placement of a top-level form through the original placement record, on whatever desktop
// the program runs: the toolkit's side of it (the form's geometry and states, the event loop's
// hooks), with every decision in PlacementCore and the desktop's side in its OwnWindow.
// Rectangles of the record are outer rectangles (frame included) in workspace coordinates; the
// toolkit places the form by its frame's top-left and sizes it by its client area.
class FormPlacement : public QObject, private PlacementToolkit {
  Q_OBJECT

 public:
  explicit FormPlacement(QWidget* form);
  ~FormPlacement() override;

  // Before the first show: asks the window manager for the frame it will draw, and places the
  // form with the outer rectangle (screen coordinates) it was designed with, moved or cut where
  // the work area cannot hold it whole.
  void PrepareFirstShow(const QRect& designedOuter);
  // The smallest outer size the user can give the form; a 0 leaves that limit to the platform.
  void SetMinTrackSize(const QSize& outer) { core_.SetMinimum(outer); }
  // Places the form with the outer rectangle it was designed with, as the first show does.
  void PlaceDesigned(const QRect& designedOuter);
  // Places the form with its restored record again once its ratio is known (as SetWindowPlacement
  // or PlaceDesigned would), holding to that size once against the size it had before.
  void PlaceAgain(const WINDOWPLACEMENT* placement, const QRect& designedOuter);
  // Whether the user has pressed a key or a button in the form since its first show.
  bool UserActed() const { return userActed_; }
  // Whether the form is shown neither minimized nor maximized (nor full screen).
  bool Normal() const;

  HWND Handle() const override;
  BOOL GetWindowPlacement(WINDOWPLACEMENT* placement);
  // Takes the record's normal rectangle, cut and moved so that the form is within reach
  // (ReachablePlacement); answers FALSE, with nothing changed, for a rectangle that is no
  // placement. A show command other than SW_HIDE also sets the state: normal, maximized, or
  // iconified once the window manager manages the window.
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
  // The form's states, as the restore sets them before the first show.
  void ShowNormal();
  void ShowMaximized();
  // Posts the request to iconify the form (PostMessageA, WM_SYSCOMMAND, SC_MINIMIZE): carried out
  // by the event loop once the window manager manages the window.
  void PostMinimize();

  FrameExtents Extents() const { return core_.Extents(); }

 signals:
  // The form's window now has another device pixel ratio than when last seen: a compositor that
  // scales by a fraction tells the toolkit its window's scale only once the window is shown, and
  // until then the toolkit takes the screen's whole one.
  void RatioChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRect Client() const override;
  QPoint FramePosition() const override;
  void PlaceClient(const QRect& client) override;
  void SetMinimumClient(const QSize& logical) override;
  double Ratio() const override;
  // A restored record's show command, as the form's states.
  void ApplyShowCommand(UINT showCmd);
  // Tells of a ratio other than the one last seen.
  void CheckRatio();

  QWidget* form_;
  OwnWindow& own_;
  PlacementCore core_;
  QSocketNotifier* notifier_ = nullptr;
  QPointer<QObject> watchedWindow_;
  double ratio_ = 0;
  bool userActed_ = false;
  // The size placed again and the one the form had before, while a resize back to the latter may
  // still be the compositor's answer to the earlier one: the first resize to any other size ends
  // it (a user's resize passes through others first).
  std::optional<std::pair<QSize, QSize>> heldAgainst_;
};
