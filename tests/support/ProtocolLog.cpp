#include "ProtocolLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {
ProtocolLog* live = nullptr;
}  // namespace

ProtocolLog::ProtocolLog() {
  file_ = std::tmpfile();
  if (file_ == nullptr) return;
  standardError_ = stderr;
  // glibc's stderr is a plain variable, and the stream libwayland prints its messages to.
  stderr = file_;
  setenv("WAYLAND_DEBUG", "client", 1);
  // A test program may end through exit() (Qt Test does on a bad argument) with what it wrote
  // to stderr still here.
  live = this;
  static const bool registered = std::atexit([] {
                                   if (live != nullptr) live->End();
                                 }) == 0;
  (void)registered;
}

ProtocolLog::~ProtocolLog() {
  End();
}

void ProtocolLog::End() {
  if (file_ == nullptr) return;
  live = nullptr;
  std::fflush(file_);
  stderr = standardError_;
  // What was not a protocol message (the toolkit's warnings, say) still reaches the reader.
  for (const QByteArray& line : Read(0).split('\n')) {
    if (line.isEmpty() || Parse(line)) continue;
    std::fprintf(standardError_, "%s\n", line.constData());
  }
  std::fclose(file_);
  file_ = nullptr;
}

void ProtocolLog::ConnectionsMade() {
  unsetenv("WAYLAND_DEBUG");
}

qint64 ProtocolLog::Mark() const {
  if (file_ == nullptr) return 0;
  std::fflush(file_);
  struct stat status {};
  return fstat(fileno(file_), &status) == 0 ? status.st_size : 0;
}

QByteArray ProtocolLog::OtherLinesSince(qint64 mark) const {
  QByteArray lines;
  for (const QByteArray& line : Read(mark).split('\n')) {
    if (!line.isEmpty() && !Parse(line)) lines += line + '\n';
  }
  return lines;
}

QByteArray ProtocolLog::Read(qint64 from) const {
  QByteArray text;
  if (file_ == nullptr) return text;
  std::fflush(file_);
  char buffer[65536];
  for (off_t at = from;;) {
    const ssize_t got = pread(fileno(file_), buffer, sizeof buffer, at);
    if (got <= 0) break;
    text.append(buffer, got);
    at += got;
  }
  return text;
}

QList<ProtocolLog::Message> ProtocolLog::Since(qint64 mark) const {
  QList<Message> messages;
  for (const QByteArray& line : Read(mark).split('\n')) {
    if (std::optional<Message> message = Parse(line)) messages.append(*message);
  }
  return messages;
}

// "[1234567.890]  -> interface@id.name(arguments)" for a request,
// "[1234567.890] interface@id.name(arguments)" for an event, "discarded " before a dropped one.
// libwayland 1.23 and later name the event queue after the time ("{Default Queue} ") and write
// "interface#id".
std::optional<ProtocolLog::Message> ProtocolLog::Parse(const QByteArray& line) {
  if (!line.startsWith('[')) return std::nullopt;
  const qsizetype stamp = line.indexOf("] ");
  if (stamp < 0) return std::nullopt;
  QByteArray rest = line.mid(stamp + 2).trimmed();
  if (rest.startsWith('{')) {
    const qsizetype queueEnd = rest.indexOf("} ");
    if (queueEnd < 0) return std::nullopt;
    rest = rest.mid(queueEnd + 2).trimmed();
  }
  Message message;
  if (rest.startsWith("discarded ")) rest = rest.mid(10);
  if (rest.startsWith("-> ")) {
    message.sent = true;
    rest = rest.mid(3);
  }
  qsizetype at = rest.indexOf('@');
  const qsizetype hash = rest.indexOf('#');
  if (hash >= 0 && (at < 0 || hash < at)) at = hash;
  const qsizetype dot = rest.indexOf('.', at);
  const qsizetype open = rest.indexOf('(', dot);
  if (at <= 0 || dot < 0 || open < 0 || !rest.endsWith(')')) return std::nullopt;
  bool number = false;
  message.interface = rest.left(at);
  message.id = rest.mid(at + 1, dot - at - 1).toUInt(&number);
  if (!number) return std::nullopt;
  message.name = rest.mid(dot + 1, open - dot - 1);
  message.arguments = rest.mid(open + 1, rest.size() - open - 2);
  return message;
}
