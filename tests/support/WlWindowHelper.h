#pragma once
// Test-side driver of quandrel-wlhelper, the Wayland-native client that makes real toplevels in
// a separate process: started on the compositor WAYLAND_DISPLAY names, sent commands, each answer
// read with a deadline. The helper and its windows go away when this object does.

#include <QByteArray>
#include <QProcess>

#include "HelperExchange.h"

class WlWindowHelper {
 public:
  WlWindowHelper();
  ~WlWindowHelper();
  WlWindowHelper(const WlWindowHelper&) = delete;
  WlWindowHelper& operator=(const WlWindowHelper&) = delete;

  bool Started() const { return started_; }
  qint64 Pid() const { return process_.processId(); }
  // The answer line, or empty when none came in time; LastAnswer() says what went wrong.
  QByteArray Command(const QByteArray& line);
  const QByteArray& LastAnswer() const { return lastAnswer_; }

  // The helper's number for the new window, shown by the compositor; 0 on failure.
  int Create(const QByteArray& utf8Title);
  bool Rename(int window, const QByteArray& utf8Title);
  bool Destroy(int window);
  // Once the helper has handled what the compositor sent it and answered it.
  bool Sync();

 private:
  QProcess process_;
  HelperExchange exchange_;
  bool started_ = false;
  QByteArray lastAnswer_;
};
