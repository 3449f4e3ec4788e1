#pragma once
// Counts the paint events a widget receives, to tell whether a change repainted it.

#include <QObject>

class QWidget;

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* watched);
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
