/*
 * Turns rectangles into text, by size or by edges.
 */
#include "PlacementText.h"

QString Describe(const std::optional<QRect>& rect) {
  if (!rect) {
    return QStringLiteral("no window");
  }
  return QStringLiteral("%1,%2 %3x%4")
      .arg(rect->x())
      .arg(rect->y())
      .arg(rect->width())
      .arg(rect->height());
}

QString NormPos(const QRect& outer) {
  // QRect::right() is left + width - 1, so the edges are summed instead: 10,20 100x50 gives
  // 10,20,110,70.
  return QStringLiteral("%1,%2,%3,%4")
      .arg(outer.left())
      .arg(outer.top())
      .arg(outer.left() + outer.width())
      .arg(outer.top() + outer.height());
}
