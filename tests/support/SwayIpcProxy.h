#pragma once
// A socket that passes sway's IPC through (SWAYSOCK is pointed at it), counting the requests
// clients send by type, and able to hold back what sway sends on connections that subscribed to
// events: the way to have a window's event reach a client late, or its connection close, on
// demand. It forwards on a thread of its own, so the test's thread may block on sway meanwhile.

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class SwayIpcProxy {
 public:
  // Forwards to the sway the current SWAYSOCK names.
  SwayIpcProxy();
  ~SwayIpcProxy();
  SwayIpcProxy(const SwayIpcProxy&) = delete;
  SwayIpcProxy& operator=(const SwayIpcProxy&) = delete;

  bool Ready() const { return listener_ >= 0; }
  QString Path() const { return path_; }
  // Requests of this type sent so far, on all connections (get_tree is 4).
  int Requests(std::uint32_t type) const;
  // While held, what sway sends on subscribed connections waits here; on release it goes on in
  // its order.
  void HoldEvents(bool hold);
  // Closes every connection passed through so far, as sway closes one it drops.
  void CloseAll();
  // The connections passed through now.
  int Open() const { return open_; }

 private:
  void Run();
  void Wake();

  QTemporaryDir dir_;
  QString path_;
  std::string target_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::atomic<bool> hold_{false};
  std::atomic<bool> closeAll_{false};
  std::atomic<int> open_{0};
  mutable std::mutex mutex_;
  int counts_[16] = {};
  std::thread thread_;
};
