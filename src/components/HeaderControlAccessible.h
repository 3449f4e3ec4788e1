#pragma once

#include <QAccessibleWidget>

class HeaderControl;

// The header bar as assistive technology sees it: a group of column headers, one per section.
class HeaderControlAccessible : public QAccessibleWidget {
 public:
  explicit HeaderControlAccessible(HeaderControl* header);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

 private:
  HeaderControl* Header() const;
};
