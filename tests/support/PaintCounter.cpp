/*
 * Counts Paint events from an event filter that lets every event through to the widget.
 */
#include "PaintCounter.h"

#include <QEvent>
#include <QWidget>

PaintCounter::PaintCounter(QWidget* watched) {
  watched->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    ++count;
  }
  return false;
}
