// The real program on private headless GNOME Shells: told how to get the extension where it is
// missing, and ended when the shell goes.

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "DesktopGone.h"
#include "PrivateGnomeShell.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "WaylandProgram.h"
#include "platform/wayland/gnome/GnomeWindows.h"

namespace {

// Points a real run of the program at one private shell by giving it that shell's X display,
// Wayland display and session bus, then judges it from outside by its error output, exit status
// and windows. Each test makes its own shell, checks Ready, calls Enter and only then starts a
// Program. WindowShown looks from the test's own process, which is why the second test names its
// own executable to the shell as well.
class Program : public WaylandProgram {
 public:
  Program(const PrivateGnomeShell& shell, const QString& configHome)
      : WaylandProgram(configHome,
                       {{QStringLiteral("DISPLAY"), shell.XDisplay()},
                        {QStringLiteral("WAYLAND_DISPLAY"), shell.WaylandDisplay()},
                        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), shell.BusAddress()}}) {}
};

// Whether the shell shows a window of the process titled so, as the extension tells this test.
bool WindowShown(qint64 pid, const QString& title) {
  // Opened anew on each call, so a polling caller gets a fresh list; a failed open counts as not
  // shown yet.
  std::unique_ptr<GnomeWindows> windows = GnomeWindows::Open();
  if (!windows) return false;
  for (const HWND handle : windows->Handles()) {
    const GnomeWindows::Window* window = windows->Find(handle);
    if (window != nullptr && window->pid == static_cast<std::uint32_t>(pid) &&
        QString::fromStdString(window->title) == title) {
      return true;
    }
  }
  return false;
}

}  // namespace

class GnomeProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutTheExtensionTheUserIsToldHowToGetIt();
  void shellGoneEndsTheProgramAndKeepsTheFile();
};

void GnomeProgramTest::withoutTheExtensionTheUserIsToldHowToGetIt() {
  PrivateGnomeShell shell;
  QVERIFY2(shell.Ready(), qPrintable(shell.Error()));
  shell.Enter();
  QTemporaryDir config;
  Program program(shell, config.path());
  QVERIFY(WaitFor([&] { return program.Errors().contains("GNOME Shell lists its windows"); },
                  ScaledMs(30000)));
  const QByteArray errors = program.Errors();
  // The macro joins the literal before it at compile time, so it must expand to a string literal.
  QVERIFY2(errors.contains("gnome-extensions enable " QUANDREL_EXTENSION_UUID), errors.constData());
  QVERIFY2(errors.contains("log out and in again"), errors.constData());
  // The checks with contains would also pass on a repeated message; the count does not.
  QCOMPARE(errors.count("GNOME Shell lists its windows"), 1);
}

void GnomeProgramTest::shellGoneEndsTheProgramAndKeepsTheFile() {
  // The test may list the windows too, to see the program's.
  PrivateGnomeShell shell({QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                           QFileInfo(QStringLiteral(QUANDREL_PROGRAM)).canonicalFilePath()});
  QVERIFY2(shell.Ready(), qPrintable(shell.Error()));
  shell.Enter();
  // Declared before the program, so it is destroyed after it.
  const DesktopGone gone;
  QVERIFY(gone.Ready());
  Program program(shell, gone.ConfigHome());
  // The form must be up first, so that the kill meets a running program and not one still
  // starting.
  QVERIFY(WaitFor([&] { return WindowShown(program.Pid(), SystemTexts::kFormCaption); },
                  ScaledMs(30000)));
  QVERIFY2(!program.Errors().contains("GNOME Shell lists"), program.Errors().constData());
  shell.Kill();
  const int status = program.Finish();
  // The errors are read after Finish, so they include what the program wrote while ending.
  gone.Check(status, program.Errors(), "Wayland connection broke");
}

QTEST_GUILESS_MAIN(GnomeProgramTest)
#include "GnomeProgramTest.moc"
