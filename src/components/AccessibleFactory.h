#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Makes the components that draw their own contents (the string grid, the header bar and its
// sections) readable to assistive technology, gives forms the role of a window and panels that of
// a group, and leaves the hidden controls of both out of what a reader walks: Qt's
// accessibility asks this factory for their interfaces. The grid and the header bar install it
// as they are made, so that no application has to.
class AccessibleFactory {
 public:
  static void Install();

 private:
  static QAccessibleInterface* Create(const QString& className, QObject* object);
};
