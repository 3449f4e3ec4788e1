#include "UnusedDisplay.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <cstring>
#include <string>

namespace {

// Far above the numbers the test sessions take first, so that the search is short.
constexpr int kFirstNumber = 900;
constexpr int kLastNumber = 2000;

QString SocketPath(int number) {
  return QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
}

}  // namespace

UnusedDisplay::UnusedDisplay() {
  for (int number = kFirstNumber; number <= kLastNumber; ++number) {
    if (QFile::exists(SocketPath(number))) {
      continue;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      return;
    }
    // The abstract name that X servers and clients on Linux try first: a NUL, then the path.
    const std::string path = SocketPath(number).toStdString();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      fd_ = fd;
      number_ = number;
      name_ = QStringLiteral(":%1").arg(number);
      return;
    }
    close(fd);
  }
}

UnusedDisplay::~UnusedDisplay() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

bool UnusedDisplay::Unreachable() const {
  return Held() && !QFile::exists(SocketPath(number_));
}
