#pragma once
// What every Wayland connection of the program's own needs beside its protocol: reading what has
// arrived without waiting, round trips that give up on a compositor that does not answer in
// time, telling a compositor that still runs from one that has gone, and the program's end when
// it has.

#include <wayland-client.h>

class WlConnection {
 public:
  // How long a round trip waits. A compositor answers one in well under a millisecond, and in
  // tens of milliseconds on a loaded two-core machine; one that has not answered in 5 s is
  // stalled (stopped, or blocked on a client of its own), not slow. The program's window stays
  // usable after that, and the same 5 s bound the D-Bus calls to KWin and GNOME Shell.
  static constexpr int kAnswerMs = 5000;

  enum class Answer { kDone, kBroken, kTimedOut };
  // Waits until the compositor has answered everything asked so far on display, handling what it
  // sent meanwhile, for at most timeoutMs. A round trip given up on is told on stderr, naming
  // what did not answer (who); the connection stays usable, and the late answer is dropped when
  // it comes.
  static Answer Roundtrip(wl_display* display, const char* who, int timeoutMs = kAnswerMs);
  // Handles what has arrived on display, without waiting; false when the connection has failed.
  static bool DispatchArrived(wl_display* display);
  // Whether a compositor still runs on WAYLAND_DISPLAY: it takes a connection, and does not end
  // it. One that takes it but does not answer in time is stalled, not gone.
  static bool CompositorAnswers();
  // The compositor has gone: says so and ends the program at once, as on the loss of the X
  // server; nothing more is saved or drawn. The toolkit's window is the compositor's client too,
  // so both connections end together.
  [[noreturn]] static void CompositorGone();
  // The toolkit's own connection may see the loss first and end the process itself, with a
  // status that differs between Qt versions (-1 since 6.5): its message ends it here instead.
  static void WatchToolkitConnection();
};
