/*
 * Dismisses message boxes from a timer, because the code that opened a modal box is held in the
 * box's own event loop, where timers still fire. Both constructors start the same poll, which
 * records a box, runs the check and then dismisses it, so the accessors can report on boxes
 * already gone.
 */
#include "ModalBoxCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QtTest>

#include "Wait.h"

ModalBoxCatcher::ModalBoxCatcher() {
  StartPolling();
}

ModalBoxCatcher::ModalBoxCatcher(Qt::Key key, Check check) : key_(key), check_(std::move(check)) {
  StartPolling();
}

void ModalBoxCatcher::StartPolling() {
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
}

QStringList ModalBoxCatcher::Texts() const {
  QStringList texts;
  for (const Box& box : boxes_) {
    texts << box.text;
  }
  return texts;
}

QStringList ModalBoxCatcher::Captions() const {
  QStringList captions;
  for (const Box& box : boxes_) {
    captions << box.caption;
  }
  return captions;
}

bool ModalBoxCatcher::WaitForBoxes(int count) const {
  return WaitFor([&] { return Count() >= count; });
}

void ModalBoxCatcher::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  // The same box is met again every 10 ms until it closes; last_ keeps it from being recorded
  // twice.
  if (box == nullptr || box == last_ || !box->isVisible()) {
    return;
  }
  // Set before the check and the dismissal, since either may run events and so enter Poll again.
  last_ = box;
  QAbstractButton* ok = nullptr;
  if (!key_.has_value()) {
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == QStringLiteral("OK")) {
        ok = button;
        break;
      }
    }
  }
  // Recorded before the box is dismissed: pressing it ends the box's own loop at once.
  boxes_ << Box{box->text(), box->windowTitle(), box->icon(), ok != nullptr};
  if (check_) {
    check_(box);
  }
  if (key_.has_value()) {
    QTest::keyClick(box, *key_);
  } else if (ok != nullptr) {
    ok->click();
  } else {
    box->reject();
  }
}
