// Waits until the window manager of $DISPLAY is ready for the tests (see WindowManagerReady.h);
// used by the shared test session. Exit status 0 when it is, 1 with a message when it is not
// within 30 s, scaled like every limit of the tests (Wait.h).
#include <cstdio>

#include "Wait.h"
#include "WindowManagerReady.h"
#include "XClient.h"

int main() {
  XClient x;
  QString error;
  if (WaitForWindowManager(x, ScaledMs(30000), &error)) {
    return 0;
  }
  std::fprintf(stderr, "%s\n", qPrintable(error));
  return 1;
}
