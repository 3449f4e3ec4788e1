/*
 * Holds the state of one header section and ties it to the collection that created it. Property
 * writes go through setters that keep the widths consistent and notify the collection, which in
 * turn asks the bar to repaint. The width limits depend on one another, so the order in which they
 * are written can change the result.
 */
#pragma once

#include <QObject>
#include <QString>

class HeaderSections;

// One section of a header bar. Its ten published properties are read and written by name by the
// form storage, enumerations by their identifiers.
class HeaderSection : public QObject {
  Q_OBJECT
  Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_PROPERTY(bool AllowClick READ AllowClick WRITE SetAllowClick)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(TBiDiMode BiDiMode READ BiDiMode WRITE SetBiDiMode)
  Q_PROPERTY(int MaxWidth READ MaxWidth WRITE SetMaxWidth)
  Q_PROPERTY(int MinWidth READ MinWidth WRITE SetMinWidth)
  Q_PROPERTY(bool ParentBiDiMode READ ParentBiDiMode WRITE SetParentBiDiMode)
  Q_PROPERTY(THeaderSectionStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)

 public:
  enum TAlignment { taLeftJustify, taRightJustify, taCenter };
  Q_ENUM(TAlignment)
  enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
  Q_ENUM(TBiDiMode)
  enum THeaderSectionStyle { hsText, hsOwnerDraw };
  Q_ENUM(THeaderSectionStyle)

  explicit HeaderSection(HeaderSections* owner);
  // Removes the section from its collection before the object is gone.
  ~HeaderSection() override;

  // Looked up in the collection at each call, so it follows removals; -1 while the section is not
  // in the list, as during construction.
  int Index() const;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool AllowClick() const { return allowClick_; }
  // Only stores the flag: it does not change the display, so no repaint is requested.
  void SetAllowClick(bool value) { allowClick_ = value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode value);
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int value);  // kept between MinWidth and 10000
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int value);  // kept between 0 and MaxWidth
  bool ParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool value);
  THeaderSectionStyle Style() const { return style_; }
  void SetStyle(THeaderSectionStyle value);
  QString Text() const { return text_; }
  void SetText(const QString& value);
  int Width() const { return width_; }
  void SetWidth(int value);  // clamped to MinWidth..MaxWidth; never reports a resize

 private:
  void Changed();

  // Also the QObject parent, through which the accessible object finds the bar.
  HeaderSections* owner_;
  TAlignment alignment_ = taLeftJustify;
  bool allowClick_ = true;
  bool autoSize_ = false;
  TBiDiMode biDiMode_ = bdLeftToRight;
  // The setters keep 0 <= minWidth_ <= width_ <= maxWidth_ <= 10000, and std::clamp relies on this
  // order of its bounds.
  int maxWidth_ = 10000;
  int minWidth_ = 0;
  bool parentBiDiMode_ = true;
  THeaderSectionStyle style_ = hsText;
  QString text_;
  int width_ = 50;
};
