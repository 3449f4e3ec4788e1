#pragma once
// The X server under Wine's X11 driver, as the independent witness of what the window manager
// made of a Windows window: each Windows top-level window is an X window of its own, which the
// manager (openbox here) frames, stacks, activates and iconifies. The answers come from the
// system's own xprop, run as a Unix program (Wine starts one for a Unix path) that writes to a
// file, since Wine gives a Unix program neither the caller's pipes nor a process handle to wait
// on. Only under Wine.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/WinApi.h"

class XWitness {
 public:
  XWitness();

  // Whether xprop answers (under Wine, with a display).
  bool Ready() const { return ready_; }

  // The X window Wine's X11 driver made for the window; 0 for none.
  static quint32 XWindowOf(HWND window);

  // _NET_ACTIVE_WINDOW; 0 when the manager names none or xprop did not answer.
  quint32 ActiveWindow();
  // _NET_CLIENT_LIST_STACKING, top first; empty when xprop did not answer.
  std::vector<quint32> StackingTopFirst();
  // Whether a is above b in the manager's stacking order (both listed).
  bool StackedAbove(quint32 a, quint32 b);
  // WM_STATE's state (0 withdrawn, 1 normal, 3 iconic); nullopt when the window has none.
  std::optional<int> WmState(quint32 window);

 private:
  // xprop's output for these arguments; nullopt when it did not answer in time.
  std::optional<QByteArray> Xprop(const QStringList& arguments);

  bool ready_ = false;
  QString unixFolder_;
  QString windowsFolder_;
  int calls_ = 0;
};
