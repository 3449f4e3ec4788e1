/*
 * Answers accessibility queries about a header bar by asking its live section collection on each
 * call, so no child list is kept here that could go stale.
 */
#include "components/HeaderControlAccessible.h"

#include "components/HeaderControl.h"

HeaderControlAccessible::HeaderControlAccessible(HeaderControl* header)
    : QAccessibleWidget(header, QAccessible::Grouping) {}

HeaderControl* HeaderControlAccessible::Header() const {
  return static_cast<HeaderControl*>(widget());
}

int HeaderControlAccessible::childCount() const {
  return Header()->Sections()->Count();
}

QAccessibleInterface* HeaderControlAccessible::child(int index) const {
  HeaderSection* section = Header()->Sections()->Items(index);
  return section != nullptr ? QAccessible::queryAccessibleInterface(section) : nullptr;
}

int HeaderControlAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (child == nullptr) {
    return -1;
  }
  const auto* section = qobject_cast<const HeaderSection*>(child->object());
  return section != nullptr ? Header()->Sections()->IndexOf(section) : -1;
}

QAccessibleInterface* HeaderControlAccessible::childAt(int x, int y) const {
  const QPoint point = Header()->mapFromGlobal(QPoint(x, y));
  if (!Header()->rect().contains(point)) {
    return nullptr;
  }
  // SectionAt gives -1 right of the last section, and Items turns that into null, so such a point
  // reports no child.
  return child(Header()->SectionAt(point.x()));
}
