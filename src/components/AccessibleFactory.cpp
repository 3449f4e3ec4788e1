#include "components/AccessibleFactory.h"

#include <QAccessible>

#include "components/ContainerAccessible.h"
#include "components/HeaderControl.h"
#include "components/HeaderControlAccessible.h"
#include "components/HeaderSection.h"
#include "components/HeaderSectionAccessible.h"
#include "components/StringGrid.h"
#include "components/StringGridAccessible.h"
#include "components/StringGridNotices.h"
#include "components/TForm.h"
#include "components/TPanel.h"

namespace {

// The grids' notices, turned into accessibility events.
class GridNotices final : public StringGridNotices {
 public:
  void ContentChanged(StringGrid* grid, bool rowCountChanged) override {
    StringGridAccessible::ContentChanged(grid, rowCountChanged);
  }
  void CurrentRowChanged(StringGrid* grid, int oldRow) override {
    StringGridAccessible::CurrentRowChanged(grid, oldRow);
  }
  void FocusIn(StringGrid* grid) override { StringGridAccessible::FocusIn(grid); }
};

}  // namespace

void AccessibleFactory::Install() {
  // Qt keeps a factory only once, however often it is installed.
  QAccessible::installFactory(&AccessibleFactory::Create);
  static GridNotices notices;
  StringGridNotices::Listen(&notices);
}

QAccessibleInterface* AccessibleFactory::Create(const QString& className, QObject* object) {
  // Qt asks with the object's class name first and then with each base class's name: a class
  // derived from a component gets the component's interface.
  if (className == QLatin1String("StringGrid")) {
    if (auto* grid = qobject_cast<StringGrid*>(object)) {
      return new StringGridAccessible(grid);
    }
  } else if (className == QLatin1String("HeaderControl")) {
    if (auto* header = qobject_cast<HeaderControl*>(object)) {
      return new HeaderControlAccessible(header);
    }
  } else if (className == QLatin1String("HeaderSection")) {
    if (auto* section = qobject_cast<HeaderSection*>(object)) {
      return new HeaderSectionAccessible(section);
    }
  } else if (className == QLatin1String("TForm")) {
    // A form is a window (a frame to AT-SPI) named by its caption; a plain top-level widget
    // would be a mere filler, which readers do not announce as a window.
    if (auto* form = qobject_cast<TForm*>(object)) {
      return new ContainerAccessible(form, QAccessible::Window);
    }
  } else if (className == QLatin1String("TPanel")) {
    // A panel groups controls; as the frame its bevels would make it, it would read as a window.
    if (auto* panel = qobject_cast<TPanel*>(object)) {
      return new ContainerAccessible(panel, QAccessible::Grouping);
    }
  }
  return nullptr;
}
