#pragma once
// The one contract of a desktop that goes away under the running program, on every desktop: the
// program ends by itself with status 1, says which connection broke, with no sanitizer's report
// (the sanitizers end with status 1 as well), and leaves its settings file as it was. The test
// starts the program on ConfigHome(), takes the desktop away, and hands over how it ended.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class DesktopGone {
 public:
  // A settings folder holding a settings file the program reads and would write back changed.
  DesktopGone();

  // Whether the folder and its file were made.
  bool Ready() const { return ready_; }
  QString ConfigHome() const { return config_.path(); }

  // exitCode: the program's, -1 when it crashed or did not end in time; said: its standard
  // error; broke: what it says there of the connection; ending: how it ended, for the message.
  void Check(int exitCode, const QByteArray& said, const QByteArray& broke,
             const QString& ending = QString()) const;

 private:
  QTemporaryDir config_;
  bool ready_ = false;
};
