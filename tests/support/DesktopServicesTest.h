#pragma once
// The window services of a Wayland desktop that lists every window (KWin, GNOME Shell), through
// the main form as the user drives it: real windows of a Wayland-native client and of an X11
// client through XWayland on a private headless desktop, listed and acted on through the
// desktop's backend. The X server XWayland runs is the independent witness for the X11 windows:
// the desktop manages them as their window manager there too. Each desktop's test program runs
// these on its own desktop, with what only that desktop has beside them; the commands are the
// shared contract's (CommandsContract).

#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>

#include "FormCommands.h"
#include "PrivateDesktop.h"
#include "ShownForm.h"

class WindowHelper;
class WlWindowHelper;
class XProbe;

class DesktopServicesTest : public QObject {
  Q_OBJECT

 public:
  // selected: whether the desktop's backend was chosen at start-up; backend names it.
  DesktopServicesTest(bool selected, PrivateDesktop& desktop, const QString& backend);
  ~DesktopServicesTest() override;

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void windowsAreListedWithTitlesAndOwners();
  void listFollowsTheDesktopsStackingOrder();

 protected:
  void Rebuild();
  int RowTitled(const QString& title) const;
  // Rebuilds the list until the title is there, and selects its row; whether it came.
  bool Select(const QString& title);
  void Run(FormCommand command, const QPoint& to = QPoint(10, 20));
  // An X11 window of the helper on XWayland, managed by the desktop; 0 on failure.
  quint32 XWindow(const QByteArray& title);

  bool selected_;
  PrivateDesktop& desktop_;
  QString backend_;
  std::unique_ptr<WlWindowHelper> helper_;
  std::unique_ptr<WindowHelper> x11_;
  std::unique_ptr<XProbe> probe_;
  ShownForm shown_;
};
