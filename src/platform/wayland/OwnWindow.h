#pragma once
// The program's own top-level windows under a Wayland session, found by the handle the form
// storage knows them by. A Wayland client learns its window's state from the toolkit, which
// hears it from the compositor; the screen is the toolkit's primary one.

#include <QWindow>

#include "platform/WinApi.h"

class OwnWindow {
 public:
  // The created top-level window whose native id gives this handle; nullptr when none does.
  static QWindow* Find(HWND window);
  // The primary screen's size in device pixels; 0 when there is no screen.
  static int ScreenWidth();
  static int ScreenHeight();
};
