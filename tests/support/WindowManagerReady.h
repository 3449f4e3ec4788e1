#pragma once
// Whether the window manager of a display is ready for the tests: it has announced itself
// (_NET_SUPPORTING_WM_CHECK naming a window that names itself back) and it frames a new window.
// Managers differ in what they do between the two: some announce themselves before they have
// loaded their decorations and take in a window seconds later, so only a window actually taken
// in tells. The probe window is destroyed again and the manager has let go of it on return.

#include <QString>

class XClient;

// Waits at most timeoutMs; false with *error saying what did not happen.
bool WaitForWindowManager(XClient& x, int timeoutMs, QString* error);
