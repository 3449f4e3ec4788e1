#include "Activate.h"

#include <QDeadlineTimer>
#include <QWidget>
#include <QtTest>

#include "Wait.h"
#include "XProbe.h"

namespace {

// A request that reaches the manager before it has taken the window in is dropped; it is sent
// again after this long.
constexpr int kRetryMs = 500;

}  // namespace

bool Activate(QWidget* window) {
  XProbe probe;
  const auto id = static_cast<quint32>(window->winId());
  const QDeadlineTimer deadline(DeadlineMs());
  while (probe.RequestActive(id)) {
    if (QTest::qWaitForWindowActive(window, ScaledMs(kRetryMs))) {
      return true;
    }
    if (deadline.hasExpired()) {
      return false;
    }
  }
  return false;
}
