// The real program on private headless KWins: KWin's own rule for its window list (a desktop
// file naming the client's absolute path and the interface), the user told when KWin refuses,
// and the program's end when KWin goes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "DesktopGone.h"
#include "PrivateKwin.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "WaylandProgram.h"
#include "platform/wayland/kwin/KwinWindows.h"

namespace {

// A desktop file in dataHome/applications that grants program the window list.
bool Grant(const QString& dataHome, const QString& name, const QString& program) {
  QDir().mkpath(dataHome + QStringLiteral("/applications"));
  QFile file(dataHome + QStringLiteral("/applications/") + name + QStringLiteral(".desktop"));
  const QByteArray text = "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                          "\nExec=" + program.toUtf8() +
                          "\nX-KDE-Wayland-Interfaces=org_kde_plasma_window_management\n";
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QString ThisProgram() {
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// The program on the KWin, with a configuration directory of its own.
class Program : public WaylandProgram {
 public:
  Program(const PrivateKwin& kwin, const QString& configHome,
          const QMap<QString, QString>& more = {})
      : WaylandProgram(configHome, Session(kwin, more)) {}

 private:
  static QMap<QString, QString> Session(const PrivateKwin& kwin, QMap<QString, QString> more) {
    more.insert(QStringLiteral("DISPLAY"), kwin.XDisplay());
    more.insert(QStringLiteral("WAYLAND_DISPLAY"), kwin.WaylandDisplay());
    more.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), kwin.BusAddress());
    return more;
  }
};

// Whether a window of the process, titled so, is on the KWin the environment names, as KWin's own
// list tells this test (which KWin must grant it).
bool WindowShown(qint64 pid, const QString& title) {
  std::unique_ptr<KwinWindows> windows = KwinWindows::Open();
  if (!windows) return false;
  for (const HWND handle : windows->Handles()) {
    const KwinWindows::Window* window = windows->Find(handle);
    if (window != nullptr && window->pid == static_cast<std::uint32_t>(pid) &&
        QString::fromStdString(window->title) == title) {
      return true;
    }
  }
  return false;
}

}  // namespace

class KwinProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void kwinGrantsTheListToTheProgramItsDesktopFileNames();
  void aRefusedProgramSaysSoOnStderrAndInABox();
  void kwinGoneEndsTheProgramAndKeepsTheFile();
};

void KwinProgramTest::kwinGrantsTheListToTheProgramItsDesktopFileNames() {
  QTemporaryDir data;
  PrivateKwin kwin(true, data.path());
  QVERIFY2(kwin.Ready(), qPrintable(kwin.Error()));
  kwin.Enter();
  KwinWindows::Offer offer = KwinWindows::Offer::kGranted;
  QVERIFY(!KwinWindows::Open(0, &offer));
  QCOMPARE(offer, KwinWindows::Offer::kRefused);
  // A file that names the interface but another program grants nothing.
  QVERIFY(Grant(data.path(), QStringLiteral("other"), QStringLiteral("/usr/bin/true")));
  QVERIFY(!KwinWindows::Open(0, &offer));
  QCOMPARE(offer, KwinWindows::Offer::kRefused);
  // A file written after KWin started counts once KWin has taken it into its index of desktop
  // files, which follows the directory.
  QVERIFY(Grant(data.path(), QStringLiteral("this-test"), ThisProgram()));
  QVERIFY(WaitFor([&] { return KwinWindows::Open(0, &offer) != nullptr; }, ScaledMs(30000)));
  QCOMPARE(offer, KwinWindows::Offer::kGranted);
}

void KwinProgramTest::aRefusedProgramSaysSoOnStderrAndInABox() {
  QTemporaryDir data;
  PrivateKwin kwin(true, data.path());
  QVERIFY2(kwin.Ready(), qPrintable(kwin.Error()));
  kwin.Enter();
  // The test itself is granted, to see the program's windows; the program is not.
  QVERIFY(Grant(data.path(), QStringLiteral("this-test"), ThisProgram()));
  QTemporaryDir config;
  // The program shares KWin's data home, as in one session.
  Program program(kwin, config.path(), {{QStringLiteral("XDG_DATA_HOME"), data.path()}});
  QVERIFY(WaitFor([&] { return program.Errors().contains("KWin grants its list of windows"); },
                  ScaledMs(30000)));
  const QByteArray errors = program.Errors();
  QVERIFY2(errors.contains("X-KDE-Wayland-Interfaces=org_kde_plasma_window_management"),
           errors.constData());
  // The real places, not their names: the data home's folder and the program's own path.
  QVERIFY2(errors.contains(" or " + QFile::encodeName(data.path()) + "/applications with "),
           errors.constData());
  const QByteArray exec =
      "Exec=" + QFile::encodeName(QFileInfo(QStringLiteral(QUANDREL_PROGRAM)).canonicalFilePath()) +
      ". ";
  QVERIFY2(errors.contains(exec), errors.constData());
  QVERIFY2(!errors.contains("$XDG_DATA_HOME") && !errors.contains("absolute path."),
           errors.constData());
  QVERIFY2(errors.contains("only the XWayland windows"), errors.constData());
  // One line, and the same words in one box over the window.
  QCOMPARE(errors.count("KWin grants its list of windows"), 1);
  QVERIFY(WaitFor([&] { return WindowShown(program.Pid(), SystemTexts::kApplicationTitle); },
                  ScaledMs(30000)));
  QVERIFY(WindowShown(program.Pid(), SystemTexts::kFormCaption));
}

void KwinProgramTest::kwinGoneEndsTheProgramAndKeepsTheFile() {
  PrivateKwin kwin;
  QVERIFY2(kwin.Ready(), qPrintable(kwin.Error()));
  kwin.Enter();
  const DesktopGone gone;
  QVERIFY(gone.Ready());
  Program program(kwin, gone.ConfigHome());
  QVERIFY(WaitFor([&] { return WindowShown(program.Pid(), SystemTexts::kFormCaption); },
                  ScaledMs(30000)));
  kwin.Kill();
  const int status = program.Finish();
  gone.Check(status, program.Errors(), "Wayland connection broke");
}

QTEST_GUILESS_MAIN(KwinProgramTest)
#include "KwinProgramTest.moc"
