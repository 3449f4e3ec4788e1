// Leaks one of the program's own objects on purpose, in the two places where Qt's frames sit
// below ours on the stack: a test body (which Qt Test calls through the meta-object system) and a
// click handler. PlantedLeakCheck.sh runs it and expects LeakSanitizer to name both, so that no
// suppression of a third-party library can hide a leak of ours again.

#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include "testhide/WindowClass.h"

class PlantedLeak : public QObject {
  Q_OBJECT

 private slots:
  void leaksInATestBody();
  void leaksInAClickHandler();
};

void PlantedLeak::leaksInATestBody() {
  static_cast<void>(new WindowClass);
}

void PlantedLeak::leaksInAClickHandler() {
  QPushButton button;
  int clicks = 0;
  connect(&button, &QPushButton::clicked, &button, [&clicks] {
    static_cast<void>(new WindowClass);
    ++clicks;
  });
  button.click();
  QCOMPARE(clicks, 1);
}

QTEST_MAIN(PlantedLeak)
#include "PlantedLeak.moc"
