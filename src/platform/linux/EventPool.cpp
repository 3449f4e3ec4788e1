#include "platform/linux/EventPool.h"

#include <sys/epoll.h>
#include <unistd.h>

EventPool::EventPool() : pool_(epoll_create1(EPOLL_CLOEXEC)) {}

EventPool::~EventPool() {
  if (pool_ >= 0) ::close(pool_);
}

void EventPool::Watch(int slot, int descriptor) {
  if (pool_ < 0 || slot < 0 || slot >= kSlots) return;
  int& watched = watched_[static_cast<unsigned>(slot)];
  // Taken out and put in again even when the number is the same: a descriptor closed and opened
  // again under that number has left the pool with its close.
  if (watched >= 0) epoll_ctl(pool_, EPOLL_CTL_DEL, watched, nullptr);
  watched = -1;
  if (descriptor < 0) return;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = descriptor;
  if (epoll_ctl(pool_, EPOLL_CTL_ADD, descriptor, &event) == 0) watched = descriptor;
}
