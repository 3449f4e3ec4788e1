#include "components/CentredBox.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

// How often and how long a shown box looks for its own frame, which no event announces.
constexpr int kFrameCheckMs = 20;
constexpr int kFrameChecks = 150;

// Whether the window's frame, as the toolkit reads it from the window the manager put it in, is
// one: while a manager is still building its frame (kwin), that window may be smaller than the
// client, and the margins read from it negative.
bool Framed(const QWindow* window) {
  const QMargins frame = window->frameMargins();
  return !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 &&
         frame.bottom() >= 0;
}

// The frame the window manager draws around this program's windows: the box's own once it is
// framed, before that the one of a window of the program that has been framed, shown now or
// hidden since.
QMargins Frame(const QWindow* box) {
  if (box != nullptr && Framed(box)) {
    return box->frameMargins();
  }
  for (const QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window != box && window->handle() != nullptr && Framed(window)) {
      return window->frameMargins();
    }
  }
  return QMargins();
}

}  // namespace

void CentredBox::showEvent(QShowEvent* event) {
  // The box lays its text out here and takes nearly its final size; its label may still settle
  // a few pixels lower once shown, and its own frame comes later: each change places it again.
  QMessageBox::showEvent(event);
  placed_ = true;
  ownFrame_ = QMargins();
  frameChecksLeft_ = kFrameChecks;
  frameCheck_.start(kFrameCheckMs, this);
  Centre();
}

void CentredBox::resizeEvent(QResizeEvent* event) {
  QMessageBox::resizeEvent(event);
  if (placed_) {
    Centre();
  }
}

void CentredBox::moveEvent(QMoveEvent* event) {
  QMessageBox::moveEvent(event);
  if (placed_) {
    Centre();
  }
}

bool CentredBox::event(QEvent* event) {
  if (event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate) {
    CheckOwnFrame();
  }
  return QMessageBox::event(event);
}

void CentredBox::timerEvent(QTimerEvent* event) {
  if (event->timerId() != frameCheck_.timerId()) {
    QMessageBox::timerEvent(event);
    return;
  }
  if (--frameChecksLeft_ <= 0) {
    frameCheck_.stop();
  }
  CheckOwnFrame();
}

// The window manager frames the box around the time it is first painted or activated, yet
// nothing the box hears announces the frame, nor a later change of it. A box may well get another
// frame than the program's main window (no resize handle, for one), and a manager may change it
// once more after the box has seen it (fluxbox), so it is looked at for the whole span of the
// checks, and the box centred again whenever it differs.
void CentredBox::CheckOwnFrame() {
  if (!placed_ || windowHandle() == nullptr || !Framed(windowHandle())) {
    return;
  }
  const QMargins frame = windowHandle()->frameMargins();
  if (frame != ownFrame_) {
    ownFrame_ = frame;
    Centre();
  }
}

void CentredBox::hideEvent(QHideEvent* event) {
  QMessageBox::hideEvent(event);
  placed_ = false;
  frameCheck_.stop();
}

void CentredBox::Centre() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const QMargins frame = Frame(windowHandle());
  const QSize outer = size().grownBy(frame);
  const QRect area = screen->geometry();
  const QPoint frameTopLeft(area.x() + (area.width() - outer.width()) / 2,
                            area.y() + (area.height() - outer.height()) / 2);
  // Placed by its client area, which is what the X server places: a widget's own idea of its
  // frame position follows the frame it last heard of, and a move by that position lands off by
  // the frame when the frame arrived in between.
  const QPoint target = frameTopLeft + QPoint(frame.left(), frame.top());
  if (target != geometry().topLeft()) {
    setGeometry(QRect(target, size()));
  }
}
