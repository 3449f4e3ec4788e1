/*
 * A 10 ms timer looks for the active modal widget, which also works while a box runs its own event
 * loop. Poll records and checks a box before pressing the key that may close it.
 */
#include "BoxWatcher.h"

#include <QApplication>
#include <QtTest>

BoxWatcher::BoxWatcher(Qt::Key key, std::function<void(QMessageBox*)> check)
    : key_(key), check_(std::move(check)) {
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
}

bool BoxWatcher::WaitForBoxes(int count, int timeoutMs) const {
  return QTest::qWaitFor([&] { return seen_ >= count; }, timeoutMs);
}

void BoxWatcher::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || box == last_ || !box->isVisible()) {
    return;
  }
  // Remembered first, so a later tick skips this box.
  last_ = box;
  ++seen_;
  texts_ << box->text();
  captions_ << box->windowTitle();
  if (check_) {
    check_(box);
  }
  QTest::keyClick(box, key_);
}
