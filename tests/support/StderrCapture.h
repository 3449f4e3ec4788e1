#pragma once
// What the test's own process writes to its standard error while this object lives, for a
// message of the code under test; the stream goes back to where it was afterwards.

#include <QByteArray>
#include <QTemporaryFile>

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  bool Started() const { return saved_ >= 0; }
  // Everything written so far.
  QByteArray Text();

 private:
  QTemporaryFile file_;
  int saved_ = -1;
};
