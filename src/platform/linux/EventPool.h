#pragma once
// Several connections' descriptors behind one (epoll): readable while any of them is, so that
// an event loop watches one descriptor whatever a backend talks to. A connection that is opened
// again gets a new descriptor, which takes the old one's slot.

#include <array>

class EventPool {
 public:
  static constexpr int kSlots = 2;

  EventPool();
  ~EventPool();
  EventPool(const EventPool&) = delete;
  EventPool& operator=(const EventPool&) = delete;

  // The pooled descriptor; -1 when the pool could not be made.
  int Descriptor() const { return pool_; }
  // Watches descriptor in the slot from now on, in place of the slot's last one; -1 watches
  // nothing there.
  void Watch(int slot, int descriptor);

 private:
  int pool_ = -1;
  std::array<int, kSlots> watched_{-1, -1};
};
