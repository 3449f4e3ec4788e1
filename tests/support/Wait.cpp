#include "Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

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
