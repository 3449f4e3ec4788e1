#pragma once
// What this process's own Wayland connections sent and received, as libwayland-client prints it
// when WAYLAND_DEBUG=client is set at connection time: the tests' witness of a request that the
// compositor answers with nothing (sway ignores set_minimized).
//
// libwayland prints to the C stream stderr; for its lifetime the log points that stream at a file
// of its own, and copies whatever else went there to the real standard error at its end. The
// sanitizers write to the descriptor, not the stream, so their reports are never caught here.

#include <QByteArray>
#include <QList>
#include <cstdio>
#include <optional>

class ProtocolLog {
 public:
  // One message as printed.
  struct Message {
    bool sent = false;     // a request of the client's; else an event from the compositor
    QByteArray interface;  // "zwlr_foreign_toplevel_handle_v1"
    quint32 id = 0;        // the object's id on its connection
    QByteArray name;       // "set_minimized"
    QByteArray arguments;  // as printed between the parentheses
  };

  // Create before the process's first Wayland connection: libwayland reads WAYLAND_DEBUG as it
  // connects.
  ProtocolLog();
  ~ProtocolLog();
  ProtocolLog(const ProtocolLog&) = delete;
  ProtocolLog& operator=(const ProtocolLog&) = delete;

  bool Started() const { return file_ != nullptr; }
  // Once the process's own connections are made: processes started from then on (the helper
  // clients) do not log theirs onto the test's standard error.
  void ConnectionsMade();

  // Where the log stands now.
  qint64 Mark() const;
  // The messages logged since the mark.
  QList<Message> Since(qint64 mark) const;
  // The other lines written to stderr since the mark (the program's own messages among them).
  QByteArray OtherLinesSince(qint64 mark) const;

  // A line as libwayland prints it; nullopt for any other line.
  static std::optional<Message> Parse(const QByteArray& line);

 private:
  // Points stderr back at the real standard error and hands it what was not protocol.
  void End();
  QByteArray Read(qint64 from) const;

  std::FILE* file_ = nullptr;
  std::FILE* standardError_ = nullptr;
};
