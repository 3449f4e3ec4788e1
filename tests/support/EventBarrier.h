#pragma once
// A small widget put beside the widget under test in the same window. Qt handles posted events in
// the order they were posted, and a repaint comes last among them: once the barrier's own repaint
// has gone through, every layout, repaint or popup the widget under test had asked for before has
// been handled too. A check that something did not happen is made after Pass(), never right after
// the action, when nothing would have happened yet anyway.

#include <QWidget>

class EventBarrier : public QWidget {
 public:
  using QWidget::QWidget;

  // Asks for a repaint of the barrier and waits until it has been painted; false when it was not
  // within the tests' deadline.
  [[nodiscard]] bool Pass();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool painted_ = false;
};
