#include "components/ContainerAccessible.h"

#include <QWidget>

ContainerAccessible::ContainerAccessible(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

QList<QAccessibleInterface*> ContainerAccessible::ShownChildren() const {
  // Asked afresh each time, so that a control shown or hidden since is counted as it is now.
  QList<QAccessibleInterface*> shown;
  const int count = QAccessibleWidget::childCount();
  for (int index = 0; index < count; ++index) {
    QAccessibleInterface* child = QAccessibleWidget::child(index);
    if (child == nullptr) {
      continue;
    }
    // Hidden in itself, not merely inside a window not yet shown: a form's controls are its
    // children before the form is on screen as well.
    const auto* control = qobject_cast<const QWidget*>(child->object());
    if (control == nullptr || !control->isHidden()) {
      shown << child;
    }
  }
  return shown;
}

int ContainerAccessible::childCount() const {
  return int(ShownChildren().size());
}

QAccessibleInterface* ContainerAccessible::child(int index) const {
  const QList<QAccessibleInterface*> shown = ShownChildren();
  return index >= 0 && index < shown.size() ? shown.at(index) : nullptr;
}

int ContainerAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return child != nullptr ? int(ShownChildren().indexOf(child)) : -1;
}
