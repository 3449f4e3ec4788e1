#include "platform/wayland/wlroots/SwayOwners.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <chrono>

#include "platform/Utf8.h"

namespace {

// As long as a single get_tree is waited for.
constexpr int kTreeTimeoutMs = 2000;

// The views' texts come mended from sway's JSON (SwayTree::Document); the toplevel's come as the
// compositor sent them. Both are mended alike, so that a title that is no UTF-8 still matches.
std::string Key(const std::string& appId, const std::string& title) {
  std::string key = Utf8::Repaired(appId);
  key.push_back('\0');
  key += Utf8::Repaired(title);
  return key;
}

}  // namespace

SwayOwners::SwayOwners() {
  Connect();
}

SwayOwners::~SwayOwners() {
  Close();
}

void SwayOwners::Connect() {
  socket_ = SwayTree::Connect();
  if (socket_ < 0) return;
  // Subscribed first, so that no change after the tree's moment is missed; events that come
  // before the tree's answer are in it already.
  if (!SwayTree::Send(socket_, SwayTree::Message(SwayTree::kSubscribe, "[\"window\"]") +
                                   SwayTree::Message(SwayTree::kGetTree, {}))) {
    Close();
    return;
  }
  treePending_ = true;
}

void SwayOwners::Close() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  treePending_ = false;
  input_.clear();
  views_.clear();
  indexCurrent_ = false;
}

void SwayOwners::BeginListing() {
  ReadArrived();
  if (socket_ < 0) Connect();
  freshTreeAllowed_ = true;
}

void SwayOwners::ReadArrived() {
  if (socket_ < 0) return;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      input_.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // sway has closed the connection (or it failed): the owners it gave are no longer kept
    // current, so none is kept.
    Close();
    return;
  }
  std::size_t used = 0;
  while (input_.size() - used >= SwayTree::kHeaderSize) {
    const auto header = SwayTree::Header(input_.data() + used);
    if (!header) {
      Close();
      return;
    }
    const auto [length, type] = *header;
    if (input_.size() - used - SwayTree::kHeaderSize < length) break;
    Handle(type, input_.substr(used + SwayTree::kHeaderSize, length));
    used += SwayTree::kHeaderSize + length;
  }
  input_.erase(0, used);
}

void SwayOwners::Handle(std::uint32_t type, const std::string& payload) {
  if (type == SwayTree::kGetTree) {
    treePending_ = false;
    Replace(SwayTree::Parse(payload));
    return;
  }
  if (type != SwayTree::kWindowEvent) return;
  const QJsonDocument document = SwayTree::Document(payload);
  const QJsonObject event = document.object();
  const QJsonObject container = event.value(QStringLiteral("container")).toObject();
  const std::int64_t id = container.value(QStringLiteral("id")).toInteger();
  if (event.value(QStringLiteral("change")).toString() == QStringLiteral("close")) {
    views_.erase(id);
  } else if (std::optional<SwayTree::View> view = SwayTree::ViewOf(container)) {
    // Each event carries the whole view, so taking it as it comes keeps the latest state.
    views_.insert_or_assign(view->id, std::move(*view));
  } else {
    return;
  }
  indexCurrent_ = false;
}

void SwayOwners::Replace(const std::vector<SwayTree::View>& views) {
  views_.clear();
  for (const SwayTree::View& view : views) views_.insert_or_assign(view.id, view);
  indexCurrent_ = false;
}

void SwayOwners::WaitForTree() {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kTreeTimeoutMs);
  while (socket_ >= 0 && treePending_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd ready{socket_, POLLIN, 0};
    if (left <= 0) return;
    const int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno != EINTR) return;
    if (polled > 0) ReadArrived();
  }
}

std::optional<std::uint32_t> SwayOwners::Lookup(const std::string& appId,
                                                const std::string& title) {
  if (!indexCurrent_) {
    index_.clear();
    for (const auto& [id, view] : views_) {
      const auto [found, added] = index_.try_emplace(Key(view.appId, view.title), view.pid);
      // Views of two programs that look alike tell nothing about either.
      if (!added && found->second != view.pid) found->second = 0;
    }
    indexCurrent_ = true;
  }
  const auto found = index_.find(Key(appId, title));
  if (found == index_.end()) return std::nullopt;
  return found->second;
}

std::uint32_t SwayOwners::PidOf(const std::string& appId, const std::string& title) {
  if (std::optional<std::uint32_t> pid = Lookup(appId, title)) return *pid;
  // Not known yet: its event may have arrived meanwhile, or the first tree be still on its way.
  ReadArrived();
  if (treePending_) WaitForTree();
  if (std::optional<std::uint32_t> pid = Lookup(appId, title)) return *pid;
  // The compositor may announce a toplevel before sway's event for it has come.
  if (!freshTreeAllowed_ || socket_ < 0) return 0;
  freshTreeAllowed_ = false;
  SwayTree tree;
  Replace(tree.Views());
  // Events already on their way are older than the fresh tree or newer: taking them in order
  // after it ends at the latest state either way.
  ReadArrived();
  return Lookup(appId, title).value_or(0);
}
