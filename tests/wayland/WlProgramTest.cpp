// The real program in a Wayland session: which platform its window takes, its placement kept in
// the settings file (size and state restored and saved, the position as read), and its end when
// the compositor goes away.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "DesktopGone.h"
#include "PrivateCompositor.h"
#include "SwayProbe.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "WaylandProgram.h"
#include "WindowHelper.h"

namespace {

// The program's main window as sway sees it, found by the program's process id.
std::optional<QJsonObject> MainWindowOf(qint64 pid) {
  for (const QJsonObject& view : SwayProbe::Views()) {
    if (view.value(QStringLiteral("pid")).toInteger() == pid &&
        view.value(QStringLiteral("name")).toString() == SystemTexts::kFormCaption) {
      return view;
    }
  }
  return std::nullopt;
}

// A missing window_rect or member reads as 0, so an incomplete view gives 0x0 rather than an
// error.
QSize ContentSize(const QJsonObject& view) {
  const QJsonObject rect = view.value(QStringLiteral("window_rect")).toObject();
  return QSize(rect.value(QStringLiteral("width")).toInt(),
               rect.value(QStringLiteral("height")).toInt());
}

// The program in the shared sway session, or on the compositor waylandDisplay names.
class Program : public WaylandProgram {
 public:
  Program(const QString& configHome, const QString& platform,
          const QString& waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY"))
      : WaylandProgram(
            configHome,
            {{QStringLiteral("DISPLAY"), qEnvironmentVariable("QUANDREL_XWAYLAND_DISPLAY")},
             {QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay}},
            platform) {}
};

}  // namespace

class WlProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void theSessionChoosesThePlatformAndTheUserWins_data();
  void theSessionChoosesThePlatformAndTheUserWins();
  void sizeIsRestoredAndThePositionKeptAsRead();
  void compositorGoneEndsTheProgramAndKeepsTheFile();
  void startedBesideAnOverlongTitleStaysOnWaylandAndSaysWhy();
};

void WlProgramTest::initTestCase() {
  QVERIFY2(SwayProbe::Reachable(), "no sway answers on SWAYSOCK");
}

void WlProgramTest::theSessionChoosesThePlatformAndTheUserWins_data() {
  QTest::addColumn<QString>("platform");
  QTest::addColumn<QString>("shell");
  // The null string leaves QT_QPA_PLATFORM unset; "xdg_shell" is what sway reports for a native
  // Wayland window.
  QTest::newRow("not asked: Wayland") << QString() << QStringLiteral("xdg_shell");
  QTest::newRow("asked for Wayland") << QStringLiteral("wayland") << QStringLiteral("xdg_shell");
  QTest::newRow("asked for X11") << QStringLiteral("xcb") << QStringLiteral("xwayland");
}

void WlProgramTest::theSessionChoosesThePlatformAndTheUserWins() {
  QFETCH(QString, platform);
  QFETCH(QString, shell);
  if (shell == QStringLiteral("xwayland") &&
      qEnvironmentVariableIsEmpty("QUANDREL_XWAYLAND_DISPLAY"))
    QSKIP("the test compositor runs no XWayland");
  QTemporaryDir config;
  Program program(config.path(), platform);
  std::optional<QJsonObject> view;
  QVERIFY(
      WaitFor([&] { return (view = MainWindowOf(program.Pid())).has_value(); }, ScaledMs(30000)));
  QCOMPARE(view->value(QStringLiteral("shell")).toString(), shell);
  // A Wayland window names its desktop entry by its app id, for docks to tie the two together.
  if (shell == QStringLiteral("xdg_shell")) {
    QCOMPARE(view->value(QStringLiteral("app_id")).toString(), QStringLiteral(QUANDREL_APP_ID));
  }
  // The close box, as sway's kill asks for it: the program ends normally and saves.
  QVERIFY(SwayProbe::Run(QStringLiteral("[pid=%1] kill").arg(program.Pid())));
  QCOMPARE(program.Finish(), 0);
  QVERIFY(QFile::exists(config.path() + QStringLiteral("/Quandrel.ini")));
}

// A title no Wayland message carries makes sway drop the window list's connection as it announces
// the toplevels. A program started meanwhile stays on Wayland, as one running then does, says why
// the list is empty, and does not fall back to listing X11 alone.
void WlProgramTest::startedBesideAnOverlongTitleStaysOnWaylandAndSaysWhy() {
  const QByteArray display = qgetenv("QUANDREL_XWAYLAND_DISPLAY");
  if (display.isEmpty()) QSKIP("the test compositor runs no XWayland");
  WindowHelper x11(display);
  QVERIFY2(x11.Started(), x11.LastAnswer().constData());
  const QByteArray title(5000, 'L');
  QVERIFY2(x11.CreateTitled(title) != 0, x11.LastAnswer().constData());
  QVERIFY(WaitFor([&] { return SwayProbe::View(QString::fromLatin1(title)).has_value(); }));
  QTemporaryDir config;
  Program program(config.path(), QString());
  std::optional<QJsonObject> view;
  QVERIFY(
      WaitFor([&] { return (view = MainWindowOf(program.Pid())).has_value(); }, ScaledMs(30000)));
  QCOMPARE(view->value(QStringLiteral("shell")).toString(), QStringLiteral("xdg_shell"));
  const QByteArray told =
      "the title of a window of process " + QByteArray::number(x11.Pid()) + " is 5000 bytes long";
  QByteArray errors;
  QVERIFY2(WaitFor([&] {
             errors = program.Errors();
             return errors.contains("dropped the window list's connection") &&
                    errors.contains(told);
           }),
           errors.constData());
  QVERIFY(SwayProbe::Run(QStringLiteral("[pid=%1] kill").arg(program.Pid())));
  QCOMPARE(program.Finish(), 0);
}

void WlProgramTest::sizeIsRestoredAndThePositionKeptAsRead() {
  QTemporaryDir config;
  const QString path = config.path() + QStringLiteral("/Quandrel.ini");
  {
    // The inner scope closes the file, which flushes it before the program starts and reads it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // NormPos holds left, top, right and bottom: 650 - 50 = 600 wide and 460 - 60 = 400 high, the
    // size awaited below.
    file.write("[Window Position]\nShowCmd=1\nNormPos=50,60,650,460\n");
  }
  Program program(config.path(), QString());
  std::optional<QJsonObject> view;
  QVERIFY(
      WaitFor([&] { return (view = MainWindowOf(program.Pid())).has_value(); }, ScaledMs(30000)));
  QVERIFY2(WaitFor([&] {
             // Each view is a snapshot, so it is fetched again on every poll; the window may be
             // listed before it has its final size.
             view = MainWindowOf(program.Pid());
             return view && ContentSize(*view) == QSize(600, 400);
           }),
           qPrintable(QStringLiteral("%1x%2")
                          .arg(ContentSize(*view).width())
                          .arg(ContentSize(*view).height())));
  QVERIFY(SwayProbe::Run(QStringLiteral("[pid=%1] kill").arg(program.Pid())));
  QCOMPARE(program.Finish(), 0);
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  // The newlines on both sides make this match a whole line, not a longer value that starts the
  // same way.
  QVERIFY2(saved.contains("\nShowCmd=1\n"), saved.constData());
  // Written back as read: a Wayland client cannot learn its position, and makes none up.
  QVERIFY2(saved.contains("\nNormPos=50,60,650,460\n"), saved.constData());
}

void WlProgramTest::compositorGoneEndsTheProgramAndKeepsTheFile() {
  PrivateCompositor compositor;
  QVERIFY2(compositor.Ready(), qPrintable(compositor.Error()));
  const DesktopGone gone;
  QVERIFY(gone.Ready());
  Program program(gone.ConfigHome(), QString(), compositor.Socket());
  // The program is up once its window is shown, as the compositor's own IPC tells.
  const QByteArray sharedIpc = qgetenv("SWAYSOCK");
  qputenv("SWAYSOCK", compositor.IpcSocket().toLocal8Bit());
  const bool shown =
      WaitFor([&] { return MainWindowOf(program.Pid()).has_value(); }, ScaledMs(30000));
  qputenv("SWAYSOCK", sharedIpc);
  QVERIFY(shown);
  compositor.Kill();
  const int status = program.Finish();
  gone.Check(status, program.Errors(), "Wayland connection broke");
}

QTEST_GUILESS_MAIN(WlProgramTest)
#include "WlProgramTest.moc"
