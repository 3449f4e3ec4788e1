/*
 * Looks up the program's own windows and primary screen through Qt, with no state kept between
 * calls.
 */
#include "platform/wayland/OwnWindow.h"

#include <QGuiApplication>
#include <QScreen>

QWindow* OwnWindow::Find(HWND window) {
  if (window == 0) return nullptr;
  for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
    // Only windows that exist already: asking for the id of another would create it.
    if (candidate->handle() != nullptr && static_cast<HWND>(candidate->winId()) == window) {
      return candidate;
    }
  }
  return nullptr;
}

int OwnWindow::ScreenWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Qt sizes are in device-independent pixels, so the ratio turns them into device pixels: 1280 at
  // 1.5 gives 1920.
  return screen != nullptr ? qRound(screen->size().width() * screen->devicePixelRatio()) : 0;
}

int OwnWindow::ScreenHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? qRound(screen->size().height() * screen->devicePixelRatio()) : 0;
}
