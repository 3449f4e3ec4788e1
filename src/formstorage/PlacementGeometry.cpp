/*
 * Converts between RECT, whose right and bottom lie one past the last pixel, and QRect, whose
 * right() and bottom() are the last pixel, and compares sizes and places. The functions share no
 * state.
 */
#include "formstorage/PlacementGeometry.h"

#include <algorithm>
#include <cstdlib>

#include "platform/DevicePixels.h"

QRect PlacementGeometry::Grow(const RECT& client, const FrameExtents& extents) {
  // A QRect made from two corners includes both, hence the - 1: a client from 10 to 110 with side
  // borders of 5 gives corners 5 and 114, a width of 110.
  return QRect(QPoint(client.left - extents.left, client.top - extents.top),
               QPoint(client.right + extents.right - 1, client.bottom + extents.bottom - 1));
}

QRect PlacementGeometry::ToQRect(const RECT& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

RECT PlacementGeometry::ToRect(const QRect& rect) {
  // Left plus width, because right() would come out one pixel short.
  return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

bool PlacementGeometry::Near(const RECT& server, const QRect& toolkit) {
  const auto within = [](int a, int b) { return std::abs(a - b) <= 1; };
  return within(server.left, toolkit.x()) && within(server.top, toolkit.y()) &&
         within(server.right - server.left, toolkit.width()) &&
         within(server.bottom - server.top, toolkit.height());
}

bool PlacementGeometry::SameSize(const RECT& client, const QRect& size) {
  return std::abs(client.right - client.left - size.width()) <= 1 &&
         std::abs(client.bottom - client.top - size.height()) <= 1;
}

bool PlacementGeometry::SpansWorkArea(const QRect& outer, const QRect& workArea,
                                      const FrameExtents& extents) {
  // Side borders of 5 each allow 10 pixels: on a work area 1000 wide, an outer width of 990
  // already spans.
  const int border = std::max(0, extents.left + extents.right);
  return outer.width() >= workArea.width() - border || outer.height() >= workArea.height() - border;
}

QPoint PlacementGeometry::AsPlaced(const QPoint& point, double ratio) {
  return QPoint(DevicePixels::FromLogical(DevicePixels::ToLogical(point.x(), ratio), ratio),
                DevicePixels::FromLogical(DevicePixels::ToLogical(point.y(), ratio), ratio));
}

bool PlacementGeometry::FillsWorkArea(const QRect& outer, const QRect& workArea) {
  return outer.width() >= workArea.width() && outer.height() >= workArea.height();
}
