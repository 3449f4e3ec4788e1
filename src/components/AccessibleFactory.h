#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Makes the components that draw their own contents (the string grid, the header bar and its
// sections) readable to assistive technology, gives forms the role of a window and panels that of
// a group, and leaves the hidden controls of both out of what a reader walks: Qt's
// accessibility asks this factory for their interfaces. The application installs it as it is
// made (TApplication), before any widget; a program on a plain QApplication calls Install.
class AccessibleFactory {
 public:
  static void Install();

 private:
  static QAccessibleInterface* Create(const QString& className, QObject* object);
};
