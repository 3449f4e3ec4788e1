#pragma once

#include <QStringList>
#include <QWidget>

#include "components/HeaderSection.h"
#include "components/HeaderSections.h"

// A flat header bar whose sections the user resizes by dragging their dividers. While a divider
// is dragged, every change of the section's width is reported through OnSectionResize; widths
// set from code are never reported. It does not scroll with anything below it.
class HeaderControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Left READ Left WRITE SetLeft)
  Q_PROPERTY(HeaderSections* Sections READ Sections)
  // The sections as the form description gives them: one entry per section, its properties as
  // "Name=Value" pairs joined by ";" and applied in the order written (enumerations by their
  // identifiers, e.g. "Alignment=taCenter;Text=Window Title;Width=318").
  Q_PROPERTY(QStringList SectionItems READ SectionItems WRITE SetSectionItems)

 public:
  explicit HeaderControl(QWidget* parent = nullptr);

  HeaderSections* Sections() { return &sections_; }
  // The left edge within the parent; the bar is aligned to the top of its parent, so the
  // alignment puts it back at 0 whatever is set.
  int Left() const;
  void SetLeft(int left);

  void SectionsChanged();  // repaints with the sections as they are

  QStringList SectionItems() const;
  void SetSectionItems(const QStringList& items);

  // The left edge of a section within the bar, and the section under a point of the bar (-1
  // right of the last one).
  int SectionLeft(int index) const;
  int SectionAt(int x) const;

 signals:
  void OnSectionResize(HeaderControl* sender, HeaderSection* section);
  // A press and release on the same section whose AllowClick is set.
  void OnSectionClick(HeaderControl* sender, HeaderSection* section);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int DividerAt(int x) const;
  void AdjustAutoSizes();

  HeaderSections sections_;
  int dragSection_ = -1;
  int dragOffset_ = 0;
  int pressedSection_ = -1;
  bool adjusting_ = false;
};
