/*
 * Answers questions about the program's own window from the toolkit's QWindow, and passes resize
 * and minimize requests to it. Each method looks the handle up anew through Find, so no pointer to
 * a window is kept that could outlive it. Rectangles leave in device pixels and sizes come in as
 * such; the window's ratio converts them to and from the toolkit's logical units.
 */
#include "platform/wayland/WlOwnWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "platform/DevicePixels.h"

QWindow* WlOwnWindow::Find(HWND window) {
  if (window == 0) return nullptr;
  for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
    // Only windows that exist already: asking for the id of another would create it.
    if (candidate->handle() != nullptr && static_cast<HWND>(candidate->winId()) == window) {
      return candidate;
    }
  }
  return nullptr;
}

OwnWindow::State WlOwnWindow::ReadState(HWND window) {
  State state;
  const QWindow* own = Find(window);
  // An unknown window gives the default state, with exists not set here.
  if (own == nullptr) return state;
  const Qt::WindowStates states = own->windowStates();
  state.exists = true;
  state.iconic = (states & Qt::WindowMinimized) != 0;
  state.maximized = (states & Qt::WindowMaximized) != 0;
  state.visible = own->isVisible();
  // A minimized window the toolkit still calls visible is visible but not shown.
  state.shown = state.visible &&
                !(states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  state.managedNormal = state.shown;
  return state;
}

std::optional<RECT> WlOwnWindow::ClientRect(HWND window) {
  const QWindow* own = Find(window);
  if (own == nullptr) return std::nullopt;
  const qreal ratio = own->devicePixelRatio();
  const QRect logical = own->geometry();
  // Corner and size are converted separately, so the width in pixels does not change with the
  // position.
  const int left = DevicePixels::FromLogical(logical.x(), ratio);
  const int top = DevicePixels::FromLogical(logical.y(), ratio);
  return RECT{left, top, left + DevicePixels::FromLogical(logical.width(), ratio),
              top + DevicePixels::FromLogical(logical.height(), ratio)};
}

RECT WlOwnWindow::WorkArea() {
  // In the unit of every other rectangle of the placement: the stored ones, the window's.
  const std::optional<POINT> size = ScreenSize();
  // ScreenSize returns a value on every path, 0 by 0 without a screen, so size can be read
  // unchecked.
  return RECT{0, 0, size->x, size->y};
}

std::optional<POINT> WlOwnWindow::ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return POINT{0, 0};
  const QWindow* own = Find(watched_);
  const qreal ratio = own != nullptr ? own->devicePixelRatio() : screen->devicePixelRatio();
  return POINT{DevicePixels::FromLogical(screen->size().width(), ratio),
               DevicePixels::FromLogical(screen->size().height(), ratio)};
}

void WlOwnWindow::ResizeClient(HWND window, int width, int height) {
  QWindow* own = Find(window);
  if (own == nullptr) return;
  const qreal ratio = own->devicePixelRatio();
  // A small or zero request still leaves a window of at least 1 by 1.
  own->resize(std::max(1, DevicePixels::ToLogical(width, ratio)),
              std::max(1, DevicePixels::ToLogical(height, ratio)));
}

bool WlOwnWindow::PostMinimize(HWND window) {
  QWindow* own = Find(window);
  if (own == nullptr) return false;
  // Adding the flag to the present states keeps the others, such as maximized.
  own->setWindowStates(own->windowStates() | Qt::WindowMinimized);
  return true;
}
