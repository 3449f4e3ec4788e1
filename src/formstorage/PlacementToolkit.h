#pragma once
// What the placement asks of the toolkit about the form's top-level window, in the screen's
// pixels: the toolkit places a form by its client area (its windows declare static gravity) in
// logical pixels, which the form's side converts.

#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/WinApi.h"

class PlacementToolkit {
 public:
  virtual ~PlacementToolkit() = default;
  // The window's handle; 0 until the toolkit has made the window.
  virtual HWND Handle() const = 0;
  // The client rectangle the toolkit holds, as it last asked for it or heard of it.
  virtual QRect Client() const = 0;
  // The frame's top-left as the toolkit holds it.
  virtual QPoint FramePosition() const = 0;
  // Asks for the client rectangle.
  virtual void PlaceClient(const QRect& client) = 0;
  // The smallest client the user can give the window, in the toolkit's logical pixels.
  virtual void SetMinimumClient(const QSize& logical) = 0;
  // Logical pixels to the screen's.
  virtual double Ratio() const = 0;
};
