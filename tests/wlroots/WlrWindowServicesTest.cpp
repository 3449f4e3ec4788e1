// The window services on a wlroots compositor that has no channel of sway's (labwc), through
// the main form as the user drives it: real toplevels of a Wayland-native client and of an X11
// client through XWayland, listed and acted on through the foreign toplevel protocol. The
// witnesses are what the compositor announces to a connection of the test's own, and for the
// XWayland window what its X server holds (WM_STATE).
#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include "FormCommands.h"
#include "ModalBoxCatcher.h"
#include "Wait.h"
#include "WindowHelper.h"
#include "WlWindowHelper.h"
#include "XProbe.h"
#include "desktops/DesktopChooser.h"
#include "platform/WinApi.h"
#include "platform/wayland/wlroots/WlToplevels.h"
#include "testhide/TForm1.h"

namespace {

const QString kCloseMessage =
    QStringLiteral("There was a problem closeing the selected window. Error code : ");
const QString kMoveError =
    QStringLiteral("An error ocurred while trying to move the selected window");

// What the compositor announces to another client: the toplevel with this title, when exactly
// one has it.
class Witness {
 public:
  Witness() : toplevels_(WlToplevels::Open()) {}
  bool Connected() const { return toplevels_ != nullptr && !toplevels_->Broken(); }
  std::optional<WlToplevels::Toplevel> Toplevel(const QString& title) {
    if (!Connected() || !toplevels_->Roundtrip()) return std::nullopt;
    std::optional<WlToplevels::Toplevel> found;
    for (const HWND window : toplevels_->Handles()) {
      const WlToplevels::Toplevel* toplevel = toplevels_->Find(window);
      if (QString::fromStdString(toplevel->title) != title) continue;
      if (found) return std::nullopt;
      found = *toplevel;
      handle_ = window;
    }
    return found;
  }
  bool Shown(const QString& title) {
    return WaitFor([&] { return Toplevel(title).has_value(); });
  }
  bool Minimized(const QString& title) {
    const std::optional<WlToplevels::Toplevel> toplevel = Toplevel(title);
    return toplevel && toplevel->minimized;
  }
  bool Activated(const QString& title) {
    const std::optional<WlToplevels::Toplevel> toplevel = Toplevel(title);
    return toplevel && toplevel->activated;
  }
  // Asks the compositor itself, as a taskbar would.
  bool Minimize(const QString& title) {
    return Toplevel(title).has_value() && toplevels_->Minimize(handle_);
  }
  bool Activate(const QString& title) {
    return Toplevel(title).has_value() && toplevels_->Activate(handle_);
  }

 private:
  std::unique_ptr<WlToplevels> toplevels_;
  HWND handle_ = 0;
};

}  // namespace

class WlrWindowServicesTest : public QObject {
  Q_OBJECT

 public:
  WlrWindowServicesTest(bool selected, QLocalServer& swaySocket)
      : selected_(selected), swaySocket_(swaySocket) {}

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void nativeWindowsHaveNoOwnerXwaylandOnesTheirs();
  void showActivatesTheSelectedWindow();
  void minimizeAndCloseMinimizeTheWindow_data();
  void minimizeAndCloseMinimizeTheWindow();
  void showLeavesAMinimizedWindowMinimized();
  void commandOnAClosedWindow_data();
  void commandOnAClosedWindow();
  void moveShowsTheMoveErrorBox();
  void swaysIpcIsNotAskedOnAnotherCompositor();

 private:
  void Rebuild() { form_->RefreshButton->click(); }
  int RowTitled(const QString& title) const { return FormCommands::RowTitled(*form_, title); }
  QString OwnerOf(const QString& title) const {
    const int row = RowTitled(title);
    return row >= 0 ? form_->StringGrid1->Cells(2, row) : QStringLiteral("(not listed)");
  }
  void Run(FormCommand command) { FormCommands::Run(*form_, command); }
  // Makes a native window and lists it with the form's window selected below another row.
  int ListedAndSelected(const QByteArray& title);

  bool selected_;
  QLocalServer& swaySocket_;
  std::unique_ptr<Witness> witness_;
  std::unique_ptr<QTemporaryDir> config_;
  std::unique_ptr<WlWindowHelper> helper_;
  std::unique_ptr<TForm1> form_;
};

void WlrWindowServicesTest::initTestCase() {
  QVERIFY2(selected_, "the Wayland backend was not selected");
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
  witness_ = std::make_unique<Witness>();
  QVERIFY2(witness_->Connected(), "the compositor offers no foreign toplevel list");
}

void WlrWindowServicesTest::init() {
  config_ = std::make_unique<QTemporaryDir>();
  qputenv("XDG_CONFIG_HOME", config_->path().toLocal8Bit());
  helper_ = std::make_unique<WlWindowHelper>();
  QVERIFY2(helper_->Started(), helper_->LastAnswer().constData());
  form_ = std::make_unique<TForm1>();
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get(), DeadlineMs()));
  QVERIFY(witness_->Shown(QStringLiteral("Window Manager")));
}

void WlrWindowServicesTest::cleanup() {
  form_.reset();
  helper_.reset();
  config_.reset();
}

int WlrWindowServicesTest::ListedAndSelected(const QByteArray& title) {
  const QString shown = QString::fromUtf8(title);
  if (helper_->Create("Older one") == 0 || !witness_->Shown(QStringLiteral("Older one"))) return -1;
  if (helper_->Create(title) == 0 || !witness_->Shown(shown)) return -1;
  // Another window active, so that this one has a row above it.
  witness_->Activate(QStringLiteral("Older one"));
  if (!WaitFor([this] { return witness_->Activated(QStringLiteral("Older one")); })) return -1;
  Rebuild();
  const int row = RowTitled(shown);
  if (row >= 1) form_->StringGrid1->SetRow(row);
  return row;
}

// labwc tells no process of a native window: its owner cell stays empty. An XWayland window's
// process comes from its X server.
void WlrWindowServicesTest::nativeWindowsHaveNoOwnerXwaylandOnesTheirs() {
  QVERIFY(helper_->Create("Native one") != 0);
  QVERIFY(witness_->Shown(QStringLiteral("Native one")));
  const QByteArray display = qgetenv("QUANDREL_XWAYLAND_DISPLAY");
  std::unique_ptr<WindowHelper> x11;
  if (!display.isEmpty()) {
    x11 = std::make_unique<WindowHelper>(display);
    QVERIFY2(x11->Started(), x11->LastAnswer().constData());
    QVERIFY2(x11->CreateTitled("Through XWayland") != 0, x11->LastAnswer().constData());
    QVERIFY(witness_->Shown(QStringLiteral("Through XWayland")));
  }
  Rebuild();
  QCOMPARE(OwnerOf(QStringLiteral("Native one")), QString());
  QCOMPARE(OwnerOf(QStringLiteral("Window Manager")), QString());
  if (!x11) QSKIP("the test compositor runs no XWayland");
  QCOMPARE(OwnerOf(QStringLiteral("Through XWayland")), QStringLiteral("quandrel-winhelper"));
}

void WlrWindowServicesTest::showActivatesTheSelectedWindow() {
  const int row = ListedAndSelected("Show me");
  QVERIFY(row >= 1);
  QVERIFY(!witness_->Activated(QStringLiteral("Show me")));
  ModalBoxCatcher boxes;
  Run(FormCommand::Show);
  QVERIFY(WaitFor([this] { return witness_->Activated(QStringLiteral("Show me")); }));
  QCOMPARE(boxes.Count(), 0);
}

void WlrWindowServicesTest::minimizeAndCloseMinimizeTheWindow_data() {
  QTest::addColumn<FormCommand>("command");
  QTest::addColumn<bool>("xwayland");
  QTest::newRow("Minimize") << FormCommand::Minimize << false;
  QTest::newRow("Close") << FormCommand::Close << false;
  QTest::newRow("Close an XWayland window") << FormCommand::Close << true;
}

// Close waits for the compositor to tell the window minimized, then rebuilds, the window still
// listed and the row above it selected.
void WlrWindowServicesTest::minimizeAndCloseMinimizeTheWindow() {
  QFETCH(FormCommand, command);
  QFETCH(bool, xwayland);
  std::unique_ptr<WindowHelper> x11;
  quint32 xWindow = 0;
  int row = -1;
  const QString title = QStringLiteral("Minimize me");
  if (xwayland) {
    const QByteArray display = qgetenv("QUANDREL_XWAYLAND_DISPLAY");
    if (display.isEmpty()) QSKIP("the test compositor runs no XWayland");
    x11 = std::make_unique<WindowHelper>(display);
    QVERIFY2(x11->Started(), x11->LastAnswer().constData());
    QVERIFY(helper_->Create("Older one") != 0);
    QVERIFY(witness_->Shown(QStringLiteral("Older one")));
    xWindow = x11->CreateTitled(title.toUtf8());
    QVERIFY2(xWindow != 0, x11->LastAnswer().constData());
    QVERIFY(witness_->Shown(title));
    QVERIFY(witness_->Activate(QStringLiteral("Older one")));
    QVERIFY(WaitFor([this] { return witness_->Activated(QStringLiteral("Older one")); }));
    Rebuild();
    row = RowTitled(title);
    QVERIFY(row >= 1);
    form_->StringGrid1->SetRow(row);
  } else {
    row = ListedAndSelected(title.toUtf8());
    QVERIFY(row >= 1);
  }
  const int rows = form_->StringGrid1->RowCount();
  QVERIFY(!witness_->Minimized(title));
  ModalBoxCatcher boxes;
  SetLastError(ERROR_SUCCESS);
  Run(command);
  QVERIFY(WaitFor([&] { return witness_->Minimized(title); }));
  QCOMPARE(boxes.Count(), 0);
  QVERIFY(!witness_->Minimized(QStringLiteral("Older one")));
  if (command == FormCommand::Close) {
    QCOMPARE(form_->StringGrid1->RowCount(), rows);
    QCOMPARE(RowTitled(title), row);
    QCOMPARE(form_->StringGrid1->Row(), row - 1);
  }
  if (xwayland) {
    qputenv("DISPLAY", qgetenv("QUANDREL_XWAYLAND_DISPLAY"));
    XProbe probe;
    QVERIFY(probe.Connected());
    QVERIFY(WaitFor([&] { return probe.WmState(xWindow) == IcccmState::Iconic; }));
  }
}

// As elsewhere: labwc would bring the window back on the protocol's activate.
void WlrWindowServicesTest::showLeavesAMinimizedWindowMinimized() {
  const int row = ListedAndSelected("Stay minimized");
  QVERIFY(row >= 1);
  QVERIFY(witness_->Minimize(QStringLiteral("Stay minimized")));
  QVERIFY(WaitFor([this] { return witness_->Minimized(QStringLiteral("Stay minimized")); }));
  ModalBoxCatcher boxes;
  SetLastError(ERROR_SUCCESS);
  Run(FormCommand::Show);
  QCOMPARE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  QCOMPARE(boxes.Count(), 0);
  // The rebuild's round trip comes after anything Show asked of the compositor.
  Rebuild();
  QVERIFY(witness_->Minimized(QStringLiteral("Stay minimized")));
}

void WlrWindowServicesTest::commandOnAClosedWindow_data() {
  QTest::addColumn<FormCommand>("command");
  QTest::addColumn<QString>("box");  // empty: no box
  QTest::newRow("Show") << FormCommand::Show << QString();
  QTest::newRow("Minimize") << FormCommand::Minimize << QString();
  QTest::newRow("Close") << FormCommand::Close << kCloseMessage + QStringLiteral("1400");
  QTest::newRow("Move") << FormCommand::Move << kMoveError;
}

void WlrWindowServicesTest::commandOnAClosedWindow() {
  QFETCH(FormCommand, command);
  QFETCH(QString, box);
  const int window = helper_->Create("Gone before the command");
  QVERIFY(window != 0);
  QVERIFY(witness_->Shown(QStringLiteral("Gone before the command")));
  Rebuild();
  const int row = RowTitled(QStringLiteral("Gone before the command"));
  QVERIFY(row >= 0);
  form_->StringGrid1->SetRow(row);
  const int rows = form_->StringGrid1->RowCount();
  QVERIFY(helper_->Destroy(window));
  QVERIFY(WaitFor([this] {
    return !witness_->Toplevel(QStringLiteral("Gone before the command")).has_value();
  }));
  ModalBoxCatcher boxes;
  SetLastError(ERROR_SUCCESS);
  Run(command);
  QCOMPARE(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  if (box.isEmpty()) {
    QCOMPARE(boxes.Count(), 0);
  } else {
    QVERIFY(boxes.WaitForBoxes(1));
    QCOMPARE(boxes.Texts(), QStringList{box});
  }
  QCOMPARE(form_->StringGrid1->RowCount(), rows);
  QCOMPARE(form_->StringGrid1->Row(), row);
}

// labwc has no channel that moves another program's window.
void WlrWindowServicesTest::moveShowsTheMoveErrorBox() {
  QVERIFY(helper_->Create("Stay where you are") != 0);
  QVERIFY(witness_->Shown(QStringLiteral("Stay where you are")));
  Rebuild();
  const int row = RowTitled(QStringLiteral("Stay where you are"));
  QVERIFY(row >= 0);
  form_->StringGrid1->SetRow(row);
  ModalBoxCatcher boxes;
  SetLastError(ERROR_SUCCESS);
  Run(FormCommand::Move);
  QVERIFY(boxes.WaitForBoxes(1));
  QCOMPARE(boxes.Texts(), QStringList{kMoveError});
  QCOMPARE(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
}

// A SWAYSOCK left in the environment (a sway session's, inherited) names a socket that takes
// connections: the owners and the commands come from the compositor that serves the list, and
// nothing of the program's connects to it.
void WlrWindowServicesTest::swaysIpcIsNotAskedOnAnotherCompositor() {
  QVERIFY(swaySocket_.isListening());
  QVERIFY(helper_->Create("Not sway's") != 0);
  QVERIFY(witness_->Shown(QStringLiteral("Not sway's")));
  Rebuild();
  const int row = RowTitled(QStringLiteral("Not sway's"));
  QVERIFY(row >= 0);
  form_->StringGrid1->SetRow(row);
  for (const FormCommand command : {FormCommand::Show, FormCommand::Move, FormCommand::Close}) {
    ModalBoxCatcher boxes;
    Run(command);
  }
  Rebuild();
  // A connection made is pending on the socket once the connect has returned.
  QVERIFY(!swaySocket_.waitForNewConnection(0));
  QVERIFY(!swaySocket_.hasPendingConnections());
}

int main(int argc, char** argv) {
  // The owners of XWayland windows come from the X server the compositor names to its clients.
  const QByteArray display = qgetenv("QUANDREL_XWAYLAND_DISPLAY");
  if (!display.isEmpty()) qputenv("DISPLAY", display);
  // Made before the application, so that its socket is there when the backend is chosen.
  const QTemporaryDir sockets;
  QLocalServer swaySocket;
  if (sockets.isValid() && swaySocket.listen(sockets.filePath(QStringLiteral("sway-ipc.sock")))) {
    qputenv("SWAYSOCK", swaySocket.fullServerName().toLocal8Bit());
  }
  // As the program does at start-up: the backend is chosen before the application exists.
  const bool selected = DesktopChooser::Choose().desktop == "wlroots";
  QApplication application(argc, argv);
  WlrWindowServicesTest test(selected, swaySocket);
  return QTest::qExec(&test, argc, argv);
}

#include "WlrWindowServicesTest.moc"
