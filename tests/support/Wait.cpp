#include "Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kDeadlineMs = 5000;

}  // namespace

double TimeScale() {
  static const double scale = [] {
    const char* text = std::getenv("QUANDREL_TEST_TIME_SCALE");
    if (text == nullptr) {
      return 1.0;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end != text && std::isfinite(value) && value > 0 ? value : 1.0;
  }();
  return scale;
}

int ScaledMs(int ms) {
  const double scaled = std::ceil(ms * TimeScale());
  // A deadline past what an int holds would wrap; no test waits for weeks anyway.
  return scaled >= 1e9 ? 1000000000 : static_cast<int>(scaled);
}

int DeadlineMs() {
  return ScaledMs(kDeadlineMs);
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (true) {
    if (condition()) return true;
    if (deadline.hasExpired()) return condition();
    if (QCoreApplication::instance() != nullptr) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // A short pause between polls keeps the poll from starving the server and window manager.
    QThread::msleep(2);
  }
}
