#pragma once
// Rectangles as the placement tests write them: in failure messages, and as the settings file's
// NormPos holds them.

#include <QRect>
#include <QString>
#include <optional>

// "left,top width x height", or "no window".
QString Describe(const std::optional<QRect>& rect);
// The outer rectangle as NormPos holds it: left, top, right, bottom.
QString NormPos(const QRect& outer);
