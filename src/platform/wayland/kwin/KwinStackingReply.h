#pragma once
// Where KWin's answer to a stacking-order script lands: a bus connection of its own that the
// script calls back (callDBus), whose messages are read by GDBus's own thread, so that the answer
// is taken while the program waits for it and no other event of the program's runs meanwhile.
// Only the bus name that owns org.kde.KWin is heard, and only with the token of the request
// waited for: a late answer to a request given up is dropped.

#include <QByteArray>
#include <QDeadlineTimer>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

struct _GDBusConnection;
struct _GDBusMessage;

class KwinStackingReply {
 public:
  static constexpr char kPath[] = "/io/github/quandrel/KwinStacking";
  static constexpr char kInterface[] = "io.github.quandrel.KwinStacking";

  KwinStackingReply();
  ~KwinStackingReply();
  KwinStackingReply(const KwinStackingReply&) = delete;
  KwinStackingReply& operator=(const KwinStackingReply&) = delete;

  // The connection's unique bus name, for the script to call; empty when there is no bus.
  std::string Name() const;
  // The next answer counts when it comes from sender with token.
  void Expect(const std::string& sender, const std::string& token);
  // The answer's text once it has come, or nothing when the deadline passed first.
  std::optional<QByteArray> Wait(QDeadlineTimer deadline);

 private:
  static _GDBusMessage* Filter(_GDBusConnection* bus, _GDBusMessage* message, int incoming,
                               void* data);

  _GDBusConnection* bus_ = nullptr;
  unsigned filter_ = 0;
  std::mutex mutex_;
  std::condition_variable came_;
  std::string sender_;
  std::string token_;
  std::optional<QByteArray> answer_;
  // The call that brought the answer, to be answered in turn.
  _GDBusMessage* call_ = nullptr;
};
