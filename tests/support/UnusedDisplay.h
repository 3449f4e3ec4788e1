#pragma once
// A display number on which no X server listens, held for as long as the object lives. It holds
// the display's abstract socket name, bound but never listening: a client's connection there is
// refused, and an X server looking for a free number (Xvfb -displayfd) finds it taken and goes on
// to the next. A number merely free at the time of the check could be taken by a server that
// another test starts meanwhile, and the program would then find a server there.

#include <QString>

class UnusedDisplay {
 public:
  UnusedDisplay();
  ~UnusedDisplay();
  UnusedDisplay(const UnusedDisplay&) = delete;
  UnusedDisplay& operator=(const UnusedDisplay&) = delete;

  // Whether a number is held; ":N", empty when none is.
  bool Held() const { return fd_ >= 0; }
  const QString& Name() const { return name_; }
  // No file socket of the number either (a server may listen on that alone).
  bool Unreachable() const;

 private:
  int fd_ = -1;
  int number_ = -1;
  QString name_;
};
