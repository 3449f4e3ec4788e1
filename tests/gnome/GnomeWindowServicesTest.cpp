// The window services on GNOME's Wayland session (DesktopServicesTest) on a headless GNOME Shell
// of the test's own, listed and acted on through Quandrel's shell extension, which lets this
// test's executable call it; a command on a window closed before it, which reaches no other
// window and is answered as gone; and the extension refusing every other caller.

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "DesktopServicesTest.h"
#include "ModalBoxCatcher.h"
#include "PrivateGnomeShell.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "WindowHelper.h"
#include "XProbe.h"
#include "desktops/DesktopChooser.h"
#include "platform/wayland/gnome/GnomeBackend.h"
#include "platform/wayland/gnome/GnomeWindows.h"
#include "testhide/TForm1.h"

namespace {

// The handle the extension's list gives the window titled so; 0 when it is not listed.
HWND Listed(GnomeBackend& backend, const std::string& title) {
  HWND found = 0;
  backend.List([&](HWND window) {
    std::string listed;
    if (backend.Title(window, 254, listed) == WindowBackend::Outcome::kDone && listed == title)
      found = window;
    return found == 0;
  });
  return found;
}

// The handle the list last read gives the window titled so; 0 when it is not in it.
HWND Listed(const GnomeWindows& windows, const std::string& title) {
  for (const HWND window : windows.Handles()) {
    if (windows.Find(window)->title == title) return window;
  }
  return 0;
}

}  // namespace

class GnomeWindowServicesTest : public DesktopServicesTest {
  Q_OBJECT

 public:
  using DesktopServicesTest::DesktopServicesTest;

 private slots:
  void aClosedWindowsCommandReachesNoOther_data();
  void aClosedWindowsCommandReachesNoOther();
  void aForeignCallerIsRefused_data();
  void aForeignCallerIsRefused();
};

void GnomeWindowServicesTest::aClosedWindowsCommandReachesNoOther_data() {
  QTest::addColumn<FormCommand>("command");
  QTest::addColumn<int>("boxes");
  QTest::newRow("Show") << FormCommand::Show << 0;
  QTest::newRow("Minimize") << FormCommand::Minimize << 0;
  QTest::newRow("Close") << FormCommand::Close << 1;
  QTest::newRow("Move") << FormCommand::Move << 1;
}

// The shared suite sees the form's answer to a command on a window closed before it; here the
// other windows stay as they were (a normal one, made just before the closed one, and a minimized
// one, which an activation would bring back), and the backend, the form's way to the shell, and
// the extension itself answer gone.
void GnomeWindowServicesTest::aClosedWindowsCommandReachesNoOther() {
  QFETCH(FormCommand, command);
  QFETCH(int, boxes);
  const quint32 barrier = XWindow("Barrier");
  const quint32 minimized = XWindow("Minimized bystander");
  const quint32 bystander = XWindow("Bystander");
  const quint32 window = XWindow("Gone before the command");
  QVERIFY(barrier != 0 && minimized != 0 && bystander != 0 && window != 0);
  std::unique_ptr<GnomeWindows> opened = GnomeWindows::Open();
  QVERIFY(opened);
  GnomeBackend backend(std::move(opened));
  HWND gone = 0;
  HWND barrierHandle = 0;
  HWND minimizedHandle = 0;
  QVERIFY(WaitFor([&] {
    gone = Listed(backend, "Gone before the command");
    barrierHandle = Listed(backend, "Barrier");
    minimizedHandle = Listed(backend, "Minimized bystander");
    return gone != 0 && barrierHandle != 0 && minimizedHandle != 0;
  }));
  QCOMPARE(backend.Minimize(minimizedHandle), WindowBackend::Outcome::kDone);
  QVERIFY(WaitFor([&] { return probe_->WmState(minimized) == IcccmState::Iconic; }));
  // A list read while the window was there, kept as it was.
  std::unique_ptr<GnomeWindows> raw = GnomeWindows::Open();
  QVERIFY(raw);
  QVERIFY(Select(QStringLiteral("Gone before the command")));
  QVERIFY(x11_->Destroy(window));
  QVERIFY(WaitFor([&] {
    const std::vector<quint32> clients = probe_->ClientList();
    return std::find(clients.begin(), clients.end(), window) == clients.end();
  }));
  const std::optional<QRect> bystanderAt = probe_->OuterGeometry(bystander);
  const std::optional<QRect> minimizedAt = probe_->OuterGeometry(minimized);
  QVERIFY(bystanderAt && minimizedAt);
  {
    ModalBoxCatcher catcher;
    Run(command);
    if (boxes > 0) QVERIFY(catcher.WaitForBoxes(boxes));
    QCOMPARE(catcher.Count(), boxes);
  }
  // The backend's own answer for the command the form sent, on the same stale handle.
  bool wasVisible = false;
  switch (command) {
    case FormCommand::Show:
      QCOMPARE(backend.Show(gone, wasVisible), WindowBackend::Outcome::kGone);
      break;
    case FormCommand::Minimize:
    case FormCommand::Close:
      QCOMPARE(backend.Minimize(gone), WindowBackend::Outcome::kGone);
      break;
    default:
      QCOMPARE(backend.Move(gone, 10, 20, 200, 100), WindowBackend::Outcome::kGone);
      break;
  }
  // The extension itself, asked with the id it listed before, says the window is gone.
  const HWND listedId = Listed(*raw, "Gone before the command");
  QVERIFY(listedId != 0);
  GnomeWindows::Answer answer = GnomeWindows::Answer::kDone;
  switch (command) {
    case FormCommand::Show:
      answer = raw->Activate(listedId);
      break;
    case FormCommand::Minimize:
    case FormCommand::Close:
      answer = raw->Minimize(listedId);
      break;
    default:
      answer = raw->MoveFrame(listedId, 10, 20);
      break;
  }
  QCOMPARE(answer, GnomeWindows::Answer::kGone);
  // The shell acts in the order it is asked: once a later minimize has landed, whatever the
  // command did to another window has too.
  QCOMPARE(backend.Minimize(barrierHandle), WindowBackend::Outcome::kDone);
  QVERIFY(WaitFor([&] { return probe_->WmState(barrier) == IcccmState::Iconic; }));
  QCOMPARE(probe_->WmState(bystander), IcccmState::Normal);
  QCOMPARE(probe_->WmState(minimized), IcccmState::Iconic);
  QCOMPARE(probe_->OuterGeometry(bystander), bystanderAt);
  QCOMPARE(probe_->OuterGeometry(minimized), minimizedAt);
}

void GnomeWindowServicesTest::aForeignCallerIsRefused_data() {
  QTest::addColumn<QStringList>("call");
  QTest::newRow("List") << QStringList{QStringLiteral("io.github.quandrel.Windows.List")};
  QTest::newRow("Minimize") << QStringList{QStringLiteral("io.github.quandrel.Windows.Minimize"),
                                           QStringLiteral("1")};
  QTest::newRow("MoveFrame") << QStringList{QStringLiteral("io.github.quandrel.Windows.MoveFrame"),
                                            QStringLiteral("1"), QStringLiteral("0"),
                                            QStringLiteral("0")};
}

// Any other program on the bus, here gdbus, is refused, whatever it asks.
void GnomeWindowServicesTest::aForeignCallerIsRefused() {
  QFETCH(QStringList, call);
  QProcess gdbus;
  gdbus.start(
      QStringLiteral("gdbus"),
      QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                  QStringLiteral("io.github.quandrel.Windows"), QStringLiteral("--object-path"),
                  QStringLiteral("/io/github/quandrel/Windows"), QStringLiteral("--method")} +
          call);
  QVERIFY(gdbus.waitForFinished(ScaledMs(30000)));
  const QByteArray said = gdbus.readAllStandardError() + gdbus.readAllStandardOutput();
  QVERIFY2(gdbus.exitCode() != 0, said.constData());
  QVERIFY2(said.contains("org.freedesktop.DBus.Error.AccessDenied"), said.constData());
  // The program itself is still answered.
  Rebuild();
  QVERIFY(RowTitled(SystemTexts::kFormCaption) >= 0);
}

int main(int argc, char** argv) {
  PrivateGnomeShell shell({QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()});
  if (!shell.Ready()) {
    std::fprintf(stderr, "%s\n", qPrintable(shell.Error()));
    return 1;
  }
  shell.Enter();
  // As the program does at start-up: the backend is chosen before the application exists.
  const bool selected = DesktopChooser::Choose().desktop == "GNOME Shell";
  QApplication application(argc, argv);
  GnomeWindowServicesTest test(selected, shell, QStringLiteral("GNOME"));
  return QTest::qExec(&test, argc, argv);
}

#include "GnomeWindowServicesTest.moc"
