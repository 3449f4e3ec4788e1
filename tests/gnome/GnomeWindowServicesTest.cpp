// The window services on GNOME's Wayland session (DesktopServicesTest) on a headless GNOME Shell
// of the test's own, listed and acted on through Quandrel's shell extension, which lets this
// test's executable call it; and the extension refusing every other caller.

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <cstdio>

#include "DesktopServicesTest.h"
#include "PrivateGnomeShell.h"
#include "Wait.h"
#include "platform/wayland/WaylandSession.h"

class GnomeWindowServicesTest : public DesktopServicesTest {
  Q_OBJECT

 public:
  using DesktopServicesTest::DesktopServicesTest;

 private slots:
  void aForeignCallerIsRefused_data();
  void aForeignCallerIsRefused();
};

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
  QVERIFY(RowTitled(QStringLiteral("Window Manager")) >= 0);
}

int main(int argc, char** argv) {
  PrivateGnomeShell shell({QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()});
  if (!shell.Ready()) {
    std::fprintf(stderr, "%s\n", qPrintable(shell.Error()));
    return 1;
  }
  shell.Enter();
  // As the program does at start-up: the backend is chosen before the application exists.
  const bool selected = WaylandSession::Select();
  QApplication application(argc, argv);
  GnomeWindowServicesTest test(selected, shell, QStringLiteral("GNOME"));
  return QTest::qExec(&test, argc, argv);
}

#include "GnomeWindowServicesTest.moc"
