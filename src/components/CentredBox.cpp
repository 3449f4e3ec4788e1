#include "components/CentredBox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

// The frame the window manager draws around this program's windows, as far as it is known
// before the box itself is framed: that of another window of the program that has been framed.
QMargins KnownFrame(const QWindow* except) {
  for (const QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window == except || window->handle() == nullptr) {
      continue;
    }
    const QMargins frame = window->frameMargins();
    if (!frame.isNull()) {
      return frame;
    }
  }
  return QMargins();
}

}  // namespace

void CentredBox::showEvent(QShowEvent* event) {
  // The box lays its text out here and so takes its final size.
  QMessageBox::showEvent(event);
  frameSeen_ = false;
  assumedFrame_ = KnownFrame(windowHandle());
  Centre(assumedFrame_);
}

void CentredBox::moveEvent(QMoveEvent* event) {
  QMessageBox::moveEvent(event);
  if (frameSeen_ || !isVisible() || windowHandle() == nullptr) {
    return;
  }
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) {
    return;
  }
  frameSeen_ = true;
  if (frame != assumedFrame_) {
    Centre(frame);
  }
}

void CentredBox::Centre(const QMargins& frame) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || windowHandle() == nullptr) {
    return;
  }
  const QSize outer = size().grownBy(frame);
  const QRect area = screen->geometry();
  // The window exists by now, so a plain move would place its client area; the frame's place
  // is set instead, and the window manager puts the frame there.
  windowHandle()->setFramePosition(QPoint(area.x() + (area.width() - outer.width()) / 2,
                                          area.y() + (area.height() - outer.height()) / 2));
}
