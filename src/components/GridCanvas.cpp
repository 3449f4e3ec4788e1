#include "components/GridCanvas.h"

#include "components/FontCacheBound.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

void GridCanvas::Begin(QPainter* painter) {
  painter_ = painter;
}

void GridCanvas::End() {
  painter_ = nullptr;
}

void GridCanvas::FillRect(const QRect& rect) {
  if (painter_ != nullptr) {
    painter_->fillRect(rect, brush_);
  }
}

void GridCanvas::TextOut(int x, int y, const QString& text) {
  if (painter_ == nullptr || text.isEmpty()) {
    return;
  }
  if (bound_ != nullptr) {
    bound_->Note(text);
  }
  painter_->setFont(font_);
  const QFontMetrics metrics = painter_->fontMetrics();
  // The background box is the text's advance by the font's full height, as an opaque text output
  // paints it; glyphs are not clipped to it nor to any cell.
  painter_->fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), brush_);
  painter_->setPen(fontColor_);
  painter_->drawText(QPoint(x, y + metrics.ascent()), text);
}

void GridCanvas::DrawWithWhiteAsBrush(int x, int y, const QImage& picture) {
  if (painter_ == nullptr || picture.isNull()) {
    return;
  }
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb replacement = brush_.rgba();
  for (int row = 0; row < image.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int col = 0; col < image.width(); ++col) {
      if (line[col] == 0xFFFFFFFFu) {
        line[col] = replacement;
      }
    }
  }
  // A screen of a whole number of its pixels to a logical one gets each picture pixel as a square
  // of them; any other scale gets the largest whole number below it, since a fraction would draw
  // some picture pixels a screen pixel wider than their neighbours, or smear them.
  const qreal ratio = painter_->device() != nullptr ? painter_->device()->devicePixelRatioF() : 1.0;
  if (ratio != 1.0) {
    const int factor = std::max(1, static_cast<int>(std::floor(ratio + 1e-6)));
    image = image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image.setDevicePixelRatio(ratio);
  }
  painter_->drawImage(QPointF(x, y), image);
}
