/*
 * Describes one section to accessibility clients, computing name, place and state from the section
 * and its bar at each call. The bar is reached through the section's parent collection; when that
 * lookup fails, the window and parent are null, the rectangle is empty and the state is invisible.
 */
#include "components/HeaderSectionAccessible.h"

#include <QWindow>

#include "components/HeaderControl.h"
#include "components/HeaderSection.h"
#include "components/HeaderSections.h"

HeaderSectionAccessible::HeaderSectionAccessible(HeaderSection* section)
    : QAccessibleObject(section) {}

HeaderSection* HeaderSectionAccessible::Section() const {
  return static_cast<HeaderSection*>(object());
}

HeaderControl* HeaderSectionAccessible::Header() const {
  // A section belongs to its bar's collection of sections.
  const auto* sections = qobject_cast<const HeaderSections*>(Section()->parent());
  return sections != nullptr ? sections->Header() : nullptr;
}

QWindow* HeaderSectionAccessible::window() const {
  const HeaderControl* header = Header();
  // The native window belongs to the top-level widget; windowHandle is null until that window has
  // been created.
  return header != nullptr ? header->window()->windowHandle() : nullptr;
}

QAccessibleInterface* HeaderSectionAccessible::parent() const {
  HeaderControl* header = Header();
  return header != nullptr ? QAccessible::queryAccessibleInterface(header) : nullptr;
}

QString HeaderSectionAccessible::text(QAccessible::Text t) const {
  // Text kinds other than the name, such as description or help, are answered with an empty
  // string.
  return t == QAccessible::Name ? Section()->Text() : QString();
}

QRect HeaderSectionAccessible::rect() const {
  const HeaderControl* header = Header();
  const int index = Section()->Index();
  if (header == nullptr || index < 0) {
    return {};
  }
  // Clients expect screen coordinates, while SectionLeft counts from the bar's own left edge.
  const QPoint topLeft = header->mapToGlobal(QPoint(header->SectionLeft(index), 0));
  return {topLeft, QSize(Section()->Width(), header->height())};
}

QAccessible::State HeaderSectionAccessible::state() const {
  QAccessible::State state;
  const HeaderControl* header = Header();
  // A section dragged to width 0 stays in the child list but is reported as invisible.
  if (header == nullptr || !header->isVisible() || Section()->Width() <= 0) {
    state.invisible = true;
  }
  return state;
}
