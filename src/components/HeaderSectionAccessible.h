#pragma once

#include <QAccessibleObject>

class HeaderControl;
class HeaderSection;

// One header section as assistive technology sees it: a column header named by its text.
class HeaderSectionAccessible : public QAccessibleObject {
 public:
  explicit HeaderSectionAccessible(HeaderSection* section);

  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  QAccessible::State state() const override;

 private:
  HeaderSection* Section() const;
  HeaderControl* Header() const;
};
