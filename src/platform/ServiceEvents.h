#pragma once
// The window services' own X connection, for a program with an event loop: the services watch
// the windows they have listed, and the events about them are best read as they arrive rather
// than left to pile up in the server until the next call.

class ServiceEvents {
 public:
  // The connection's file descriptor, opening the connection now if no call has yet; -1 when no
  // X server can be reached.
  static int Descriptor();
  // Reads and handles whatever has arrived, without blocking. False once the connection is
  // broken: its descriptor then stays readable and is no longer worth watching.
  static bool Read();
};
