#pragma once
// The window services' events, for a program with an event loop: the services watch the windows
// they have listed, and what the desktop says about them is best read as it arrives rather than
// left to pile up until the next call. One descriptor, whatever the desktop.

class ServiceEvents {
 public:
  // The descriptor to watch, opening the services' connection now if no call has yet; -1 when
  // there is nothing to watch.
  static int Descriptor();
  // Reads and handles whatever has arrived, without blocking. False once the descriptor is no
  // longer worth watching (a broken connection stays readable).
  static bool Read();
};
