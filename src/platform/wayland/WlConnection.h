#pragma once
// What every Wayland connection of the program's own needs beside its protocol: reading what has
// arrived without waiting, telling a compositor that still runs from one that has gone, and the
// program's end when it has.

#include <wayland-client.h>

class WlConnection {
 public:
  // Handles what has arrived on display, without waiting; false when the connection has failed.
  static bool DispatchArrived(wl_display* display);
  // Whether a compositor still answers on WAYLAND_DISPLAY.
  static bool CompositorAnswers();
  // The compositor has gone: says so and ends the program at once, as on the loss of the X
  // server; nothing more is saved or drawn. The toolkit's window is the compositor's client too,
  // so both connections end together.
  [[noreturn]] static void CompositorGone();
  // The toolkit's own connection may see the loss first and end the process itself, with a
  // status that differs between Qt versions (-1 since 6.5): its message ends it here instead.
  static void WatchToolkitConnection();
};
