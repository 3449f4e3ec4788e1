#include "components/GridCanvas.h"

#include "components/FontCacheBound.h"

#include <QFontMetrics>
#include <QPainter>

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
  painter_->drawImage(QPoint(x, y), image);
}
