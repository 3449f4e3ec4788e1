#include "ModalBoxCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QtTest>

ModalBoxCatcher::ModalBoxCatcher(int deadlineMs) : deadlineMs_(deadlineMs) {
  clock_.start();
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

bool ModalBoxCatcher::WaitForBoxes(int count) const {
  const qint64 left = std::max<qint64>(0, deadlineMs_ - clock_.elapsed());
  return QTest::qWaitFor([&] { return Count() >= count; }, static_cast<int>(left));
}

void ModalBoxCatcher::Poll() {
  if (clock_.elapsed() > deadlineMs_) {
    timer_.stop();
    return;
  }
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || box == last_ || !box->isVisible()) {
    return;
  }
  last_ = box;
  Box seen{box->text(), box->windowTitle(), box->icon(), false};
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == QStringLiteral("OK")) {
      seen.okPressed = true;
      boxes_ << seen;
      button->click();
      return;
    }
  }
  boxes_ << seen;
  box->reject();
}
