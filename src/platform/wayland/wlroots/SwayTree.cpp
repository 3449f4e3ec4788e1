/*
 * Speaks sway's i3-compatible IPC over the Unix socket that SWAYSOCK names: a fixed header, then a
 * JSON payload. A SwayTree object sends get_tree as it is constructed and reads the answer at the
 * first call of Views, which keeps the result for later calls. Run opens a connection of its own
 * for each command and closes it after the reply. SwayOwners builds on the same connecting,
 * framing and parsing steps for its long-lived connection.
 */
#include "platform/wayland/wlroots/SwayTree.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/Utf8.h"

namespace {

// Listed letter by letter so that no terminating zero is counted: 6 bytes of magic and two 4-byte
// fields make a header of 14.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
static_assert(SwayTree::kHeaderSize == sizeof kMagic + 2 * sizeof(std::uint32_t));
// A compositor that does not answer in this time is not waited for: the owner cells stay empty.
constexpr int kAnswerTimeoutMs = 2000;
// A tree larger than this is not read.
constexpr std::uint32_t kMaxAnswer = 64u << 20;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would by default
    // end the program. A short write is normal on a stream, hence the loop.
    const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The deadline is a fixed moment, so the wait shrinks with each piece: once 1500 of 2000 ms have
// gone, poll gets at most 500. A size of 0 succeeds at once.
bool ReadAll(int fd, char* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// sway keeps the scratchpad as a workspace of its own, under this name.
constexpr char kScratchpad[] = "__i3_scratch";

void Collect(const QJsonObject& node, bool scratchpad, std::vector<SwayTree::View>* views) {
  if (std::optional<SwayTree::View> view = SwayTree::ViewOf(node)) {
    view->scratchpad = scratchpad;
    views->push_back(*view);
  }
  // Passed down by value, so the flag reaches everything below the scratchpad workspace but not
  // the workspaces beside it.
  scratchpad =
      scratchpad || (node.value(QStringLiteral("type")).toString() == QStringLiteral("workspace") &&
                     node.value(QStringLiteral("name")).toString() == QLatin1String(kScratchpad));
  for (const char* children : {"nodes", "floating_nodes"}) {
    for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
      Collect(child.toObject(), scratchpad, views);
    }
  }
}

int Field(const QJsonObject& rect, const char* name) {
  return rect.value(QLatin1String(name)).toInt();
}

}  // namespace

int SwayTree::Connect() {
  const char* path = std::getenv("SWAYSOCK");
  sockaddr_un address{};
  // The >= leaves room for the terminating zero that strcpy writes: a sun_path of 108 bytes takes
  // a path of at most 107.
  if (path == nullptr || path[0] == '\0' || std::strlen(path) >= sizeof address.sun_path) return -1;
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string SwayTree::Message(std::uint32_t type, const std::string& payload) {
  std::string message(kHeaderSize, '\0');
  std::memcpy(message.data(), kMagic, sizeof kMagic);
  // The length counts the payload alone, in the machine's own byte order: a 5-byte payload makes a
  // 19-byte message with 5 in this field.
  const std::uint32_t fields[2] = {static_cast<std::uint32_t>(payload.size()), type};
  std::memcpy(message.data() + sizeof kMagic, fields, sizeof fields);
  return message + payload;
}

// The caller must have kHeaderSize bytes ready at header. The fields are copied out with memcpy
// because they start at offset 6 of a buffer that need not be aligned for them.
std::optional<std::pair<std::uint32_t, std::uint32_t>> SwayTree::Header(const char* header) {
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return std::nullopt;
  std::uint32_t fields[2];
  std::memcpy(fields, header + sizeof kMagic, sizeof fields);
  // Checked before Reply allocates a payload of this length.
  if (fields[0] > kMaxAnswer) return std::nullopt;
  return std::make_pair(fields[0], fields[1]);
}

bool SwayTree::Send(int fd, const std::string& message) {
  return WriteAll(fd, message.data(), message.size());
}

SwayTree::SwayTree() {
  socket_ = Connect();
  if (socket_ >= 0 && !Send(socket_, Message(kGetTree, {}))) {
    ::close(socket_);
    socket_ = -1;
  }
}

SwayTree::~SwayTree() {
  if (socket_ >= 0) ::close(socket_);
}

const std::vector<SwayTree::View>& SwayTree::Views() {
  if (answered_ || socket_ < 0) return views_;
  // Set before the read, so a failed answer is not waited for a second time: later calls return
  // the empty list at once.
  answered_ = true;
  if (const std::optional<std::string> json = Reply(socket_, kGetTree, kAnswerTimeoutMs)) {
    views_ = Parse(*json);
    told_ = true;
  }
  return views_;
}

std::optional<std::string> SwayTree::Reply(int fd, std::uint32_t type, int timeoutMs) {
  // One deadline covers header and payload together, so a slow header leaves less time for the
  // rest.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char header[kHeaderSize];
  if (!ReadAll(fd, header, sizeof header, deadline)) return std::nullopt;
  const auto fields = Header(header);
  if (!fields || fields->second != type) return std::nullopt;
  std::string payload(fields->first, '\0');
  if (!ReadAll(fd, payload.data(), payload.size(), deadline)) return std::nullopt;
  return payload;
}

bool SwayTree::Run(const std::string& command, std::string& error) {
  const int fd = Connect();
  if (fd < 0) {
    error = "sway's IPC cannot be reached";
    return false;
  }
  const bool sent = Send(fd, Message(kRunCommand, command));
  const std::optional<std::string> reply =
      sent ? Reply(fd, kRunCommand, kAnswerTimeoutMs) : std::nullopt;
  ::close(fd);
  if (!reply) {
    error = "sway did not answer the command in time";
    return false;
  }
  // One result per command of the line; each must have been taken.
  const QJsonDocument document = Document(*reply);
  if (!document.isArray() || document.array().isEmpty()) {
    error = "sway's answer to the command is no list of results";
    return false;
  }
  // The first failure ends the check and gives the error text; commands before it may have taken
  // effect, as when a resize succeeds and the move after it is refused.
  for (const QJsonValue result : document.array()) {
    const QJsonObject outcome = result.toObject();
    if (!outcome.value(QStringLiteral("success")).toBool()) {
      error = outcome.value(QStringLiteral("error")).toString().toStdString();
      if (error.empty()) error = "sway refused the command";
      return false;
    }
  }
  return true;
}

std::vector<SwayTree::View> SwayTree::Parse(const std::string& json) {
  std::vector<View> views;
  const QJsonDocument document = Document(json);
  if (document.isObject()) Collect(document.object(), false, &views);
  return views;
}

QJsonDocument SwayTree::Document(const std::string& json) {
  // sway passes titles on as their clients set them, valid UTF-8 or not, and the JSON parser
  // rejects a whole answer for one bad byte: one view's title would cost every view its owner.
  // Outside strings JSON is ASCII, so mending the bytes keeps the document and changes only that
  // string.
  const std::string mended = Utf8::Repaired(json);
  // fromRawData does not copy, so mended has to stay alive until fromJson has finished parsing.
  return QJsonDocument::fromJson(
      QByteArray::fromRawData(mended.data(), static_cast<qsizetype>(mended.size())));
}

std::optional<SwayTree::View> SwayTree::ViewOf(const QJsonObject& node) {
  const QJsonValue pid = node.value(QStringLiteral("pid"));
  // The pid is what marks a node as a view: containers without one, such as workspaces, give
  // nullopt, and Collect still descends into them.
  if (!pid.isDouble() || pid.toDouble() <= 0) return std::nullopt;
  View view;
  view.id = node.value(QStringLiteral("id")).toInteger();
  view.pid = static_cast<std::uint32_t>(pid.toDouble());
  view.title = node.value(QStringLiteral("name")).toString().toStdString();
  const QJsonValue appId = node.value(QStringLiteral("app_id"));
  // X11 windows shown through Xwayland have no app_id, so their window class takes its place.
  view.appId = appId.isString() ? appId.toString().toStdString()
                                : node.value(QStringLiteral("window_properties"))
                                      .toObject()
                                      .value(QStringLiteral("class"))
                                      .toString()
                                      .toStdString();
  view.floating = node.value(QStringLiteral("type")).toString() == QStringLiteral("floating_con");
  view.focused = node.value(QStringLiteral("focused")).toBool();
  // "rect" leaves out the title bar, whose height "deco_rect" tells; the frame is both.
  const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
  // With rect at y 130 and height 570 and a bar of 30, the frame gets top 100 and height 600; a
  // missing deco_rect counts as 0.
  const int bar = Field(node.value(QStringLiteral("deco_rect")).toObject(), "height");
  view.left = Field(rect, "x");
  view.top = Field(rect, "y") - bar;
  view.width = Field(rect, "width");
  view.height = Field(rect, "height") + bar;
  return view;
}
