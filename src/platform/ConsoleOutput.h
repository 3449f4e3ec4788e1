#pragma once
// Where a command-line answer goes. On Windows the program is a windowed one, which the system
// starts without standard output unless the caller redirected it: the answer then goes to the
// console the program was started from. Elsewhere standard output is there already. Lines end in
// a line feed alone everywhere.

class ConsoleOutput {
 public:
  // Connects standard output and error to the caller's console where they lead nowhere.
  static void Attach();
};
