/*
 * Relays between clients and sway: one thread accepts connections on the proxy's socket, opens a
 * matching one to sway for each and copies bytes both ways. The constructor starts that thread
 * last, once the socket listens. Other threads don't touch the connections: they set an atomic
 * flag and write to a pipe, which gets Run out of poll to look at the flags. The request counts
 * are shared under the mutex.
 */
#include "SwayIpcProxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Six bytes of magic, then the payload length and the type, four bytes each.
constexpr std::size_t kHeader = 14;

int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  // A path that just fills sun_path is refused too, which keeps a zero byte at its end.
  if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and could end the
    // whole test.
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A client's connection and its twin to sway. The destructor closes both, so dropping a Link from
// the list is how a connection ends.
struct Link {
  int client = -1;
  int sway = -1;
  bool subscribed = false;
  std::string requests;  // what the client sent, not yet counted
  std::string held;      // what sway sent, held back
  ~Link() {
    if (client >= 0) ::close(client);
    if (sway >= 0) ::close(sway);
  }
};

}  // namespace

SwayIpcProxy::SwayIpcProxy() : target_(qEnvironmentVariable("SWAYSOCK").toStdString()) {
  path_ = dir_.path() + QStringLiteral("/sway-ipc.proxy.sock");
  const std::string path = path_.toStdString();
  sockaddr_un address{};
  if (!dir_.isValid() || target_.empty() || path.size() >= sizeof address.sun_path ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    return;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

SwayIpcProxy::~SwayIpcProxy() {
  stop_ = true;
  Wake();
  // The thread polls the listener and the pipe, so they are closed only after it has ended.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

int SwayIpcProxy::Requests(std::uint32_t type) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return type < std::size(counts_) ? counts_[type] : 0;
}

void SwayIpcProxy::HoldEvents(bool hold) {
  hold_ = hold;
  Wake();
}

void SwayIpcProxy::CloseAll() {
  closeAll_ = true;
  Wake();
}

void SwayIpcProxy::Wake() {
  if (wake_[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
  }
}

void SwayIpcProxy::Run() {
  std::vector<std::unique_ptr<Link>> links;
  while (!stop_) {
    // The exchange clears the flag as it reads it, so connections accepted later are not closed by
    // the same call.
    if (closeAll_.exchange(false)) {
      links.clear();
      open_ = 0;
    }
    // Slots 0 and 1 are fixed, so link i has its client at 2 + 2i and sway at 3 + 2i: link 1 is at
    // 4 and 5.
    std::vector<pollfd> fds{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (const auto& link : links) {
      fds.push_back({link->client, POLLIN, 0});
      fds.push_back({link->sway, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) {
      char drain[64];
      [[maybe_unused]] const ssize_t n = ::read(wake_[0], drain, sizeof drain);
    }
    const std::size_t polled = links.size();
    if (fds[0].revents & POLLIN) {
      auto link = std::make_unique<Link>();
      link->client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      link->sway = ConnectTo(target_);
      if (link->client >= 0 && link->sway >= 0) links.push_back(std::move(link));
    }
    std::vector<std::unique_ptr<Link>> open;
    for (std::size_t i = 0; i < links.size(); ++i) {
      Link& link = *links[i];
      bool ok = true;
      // A connection accepted just now was not polled yet.
      const short clientEvents = i < polled ? fds[2 + 2 * i].revents : 0;
      const short swayEvents = i < polled ? fds[3 + 2 * i].revents : 0;
      char buffer[65536];
      if (clientEvents != 0) {
        const ssize_t n = ::recv(link.client, buffer, sizeof buffer, 0);
        ok = n > 0 && WriteAll(link.sway, std::string(buffer, static_cast<std::size_t>(n)));
        if (ok) link.requests.append(buffer, static_cast<std::size_t>(n));
        // One read may bring part of a request or several. With a payload of 5 bytes the loop
        // waits for 14 + 5 = 19, counts the request, removes it and goes on with the rest.
        while (link.requests.size() >= kHeader) {
          std::uint32_t fields[2];
          std::memcpy(fields, link.requests.data() + 6, sizeof fields);
          if (link.requests.size() < kHeader + fields[0]) break;
          // Type 2 is subscribe.
          if (fields[1] == 2) link.subscribed = true;
          {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (fields[1] < std::size(counts_)) ++counts_[fields[1]];
          }
          link.requests.erase(0, kHeader + fields[0]);
        }
      }
      if (ok && swayEvents != 0) {
        const ssize_t n = ::recv(link.sway, buffer, sizeof buffer, 0);
        ok = n > 0;
        if (ok) link.held.append(buffer, static_cast<std::size_t>(n));
      }
      // Reached without new bytes from sway too, so the pass that HoldEvents(false) wakes sends
      // what was held. Replies on a subscribed connection wait along with the events, which keeps
      // the order.
      if (ok && !link.held.empty() && !(hold_ && link.subscribed)) {
        ok = WriteAll(link.client, link.held);
        link.held.clear();
      }
      // A link that failed stays behind in the old list and is closed when that list is replaced.
      if (ok) open.push_back(std::move(links[i]));
    }
    links = std::move(open);
    open_ = static_cast<int>(links.size());
  }
}
