#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class FontCacheBound;
class QPainter;

// The drawing surface handed to a cell painter: a brush colour for fills and text backgrounds,
// a font and font colour for text.
class GridCanvas {
 public:
  GridCanvas() = default;

  void Begin(QPainter* painter);
  void End();

  QColor BrushColor() const { return brush_; }
  void SetBrushColor(const QColor& color) { brush_ = color; }
  QColor FontColor() const { return fontColor_; }
  void SetFontColor(const QColor& color) { fontColor_ = color; }
  void SetFont(const QFont& font) { font_ = font; }
  // Where the texts drawn are noted; none by default.
  void SetFontCacheBound(FontCacheBound* bound) { bound_ = bound; }

  void FillRect(const QRect& rect);
  // Text with an opaque background in the brush colour, top-left at (x, y), not clipped.
  void TextOut(int x, int y, const QString& text);
  // The picture at its own size, its pure white pixels painted in the brush colour.
  void DrawWithWhiteAsBrush(int x, int y, const QImage& picture);

 private:
  QPainter* painter_ = nullptr;
  QColor brush_;
  QColor fontColor_;
  QFont font_;
  FontCacheBound* bound_ = nullptr;
};
