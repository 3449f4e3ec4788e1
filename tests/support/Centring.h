#pragma once
// Whether a window's outer rectangle is centred on the screen, to the half pixel that an odd
// difference of sizes leaves on either axis.

#include <QPoint>
#include <QRect>
#include <cstdlib>

namespace Centring {

// The outer rectangle's centre less the screen's, doubled, so that an odd size's half pixel
// counts exactly.
inline QPoint DoubledOffset(const QRect& outer, const QRect& screen) {
  return (outer.topLeft() * 2 + QPoint(outer.width(), outer.height())) -
         (screen.topLeft() * 2 + QPoint(screen.width(), screen.height()));
}

inline bool Centred(const QPoint& doubledOffset) {
  return std::abs(doubledOffset.x()) <= 1 && std::abs(doubledOffset.y()) <= 1;
}

}  // namespace Centring
