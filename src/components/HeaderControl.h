#pragma once

#include <QWidget>

#include "components/HeaderSections.h"

class HeaderSection;

// A flat header bar whose sections the user resizes by dragging their dividers. While a divider
// is dragged, every change of the section's width is reported through OnSectionResize; widths
// set from code are never reported. It does not scroll with anything below it.
class HeaderControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Left READ Left WRITE SetLeft)
  Q_PROPERTY(HeaderSections* Sections READ Sections)

 public:
  explicit HeaderControl(QWidget* parent = nullptr);

  HeaderSections* Sections() { return &sections_; }
  // The left edge within the parent; the bar is aligned to the top of its parent, so the
  // alignment puts it back at 0 whatever is set.
  int Left() const;
  void SetLeft(int left);

  void SectionsChanged();  // repaints with the sections as they are

 signals:
  void OnSectionResize(HeaderControl* sender, HeaderSection* section);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int DividerAt(int x) const;

  HeaderSections sections_;
  int dragSection_ = -1;
  int dragOffset_ = 0;
};
