#pragma once
// The program's window requests from the command line on a private Wayland desktop that lists
// every window and tells their frames (KWin with its grant, GNOME Shell through the extension):
// hostile titles of Wayland-native and XWayland windows as valid JSON, the commands on an
// XWayland window with XWayland's X server as the independent witness, and the rescue of a
// window moved to (5000, 5000), off every output. Each desktop's test program runs these on its
// own desktop.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "PrivateDesktop.h"
#include "QuandrelRun.h"

class WindowHelper;
class WlWindowHelper;
class XProbe;

class DesktopCommandLineTest : public QObject {
  Q_OBJECT

 public:
  // shown: the title the desktop tells of a window whose program set the given bytes, by the
  // desktop's own rule (KWin simplifies the white space of captions; mutter drops an X11 title
  // that is no UTF-8). keepsWindowsOnAnOutput: the desktop keeps part of every window on an
  // output whatever a program asks (mutter), so that no window is ever lost off the outputs.
  DesktopCommandLineTest(PrivateDesktop& desktop, std::function<QString(const QByteArray&)> shown,
                         bool keepsWindowsOnAnOutput);
  ~DesktopCommandLineTest() override;

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void listsHostileTitlesAsValidJson();
  void commandsActOnAnXWaylandWindow();
  void rescueBringsBackAWindowOffEveryOutput();

 private:
  QuandrelRun Quandrel(const QStringList& arguments) const;
  // The handle of the listed window titled title, once the list has it; 0 when it never comes.
  quint32 Listed(const QString& title) const;
  // An X11 window of the helper on XWayland, managed by the desktop; 0 on failure.
  quint32 XWindow(const QByteArray& title);

  PrivateDesktop& desktop_;
  std::function<QString(const QByteArray&)> shown_;
  bool keepsWindowsOnAnOutput_;
  QTemporaryDir config_;
  std::unique_ptr<WlWindowHelper> helper_;
  std::unique_ptr<WindowHelper> x11_;
  std::unique_ptr<XProbe> probe_;
};
