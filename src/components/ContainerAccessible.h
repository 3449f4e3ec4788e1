#pragma once

#include <QAccessibleWidget>
#include <QList>

// A form or a panel as assistive technology sees it: its children are the controls on it that
// are not hidden. Qt would list hidden child widgets too, marked invisible, with no size, at the
// screen's corner; readers that walk a window announce them all the same (the form's hidden
// pictures, which only lend the list its marks, and its storage component). A control that is
// shown later is a child from then on.
class ContainerAccessible : public QAccessibleWidget {
 public:
  ContainerAccessible(QWidget* widget, QAccessible::Role role);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  QList<QAccessibleInterface*> ShownChildren() const;
};
