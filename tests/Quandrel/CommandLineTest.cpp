// The real program's command line: --help and --version answer on standard output with status 0,
// and a wrong option or argument is refused in one line on standard error with status 2, with a
// display and without one; in none of these cases does the program make a window. The toolkit's
// own options still reach the toolkit, and the window opens with them.
#include <xcb/xcb.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <memory>
#include <set>

#include "ChildProcess.h"
#include "PrivateDisplay.h"
#include "Wait.h"
#include "XClient.h"

namespace {

// Every window made on the display from now on, as the root's substructure tells it: a program
// that connects through the toolkit makes some at once, long before its main window.
class CreationWatch {
 public:
  explicit CreationWatch(const QString& display) : x_(display.toLocal8Bit().constData()) {
    if (!x_.Connected()) {
      return;
    }
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_.Get(), x_.Root(), XCB_CW_EVENT_MASK, &mask);
    ready_ = x_.Sync();
  }
  bool Ready() const { return ready_; }
  // The windows created since the watch began, up to what the server has done by now.
  const std::set<quint32>& Created() {
    x_.Sync();
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_.Get())) {
      if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
        created_.insert(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
      }
      std::free(event);
    }
    return created_;
  }
  // Whether one of them carries the main window's title.
  bool MainWindowMade() {
    for (quint32 window : Created()) {
      if (x_.Bytes(window, "_NET_WM_NAME", x_.Atom("UTF8_STRING")) == "Window Manager") {
        return true;
      }
    }
    return false;
  }

 private:
  XClient x_;
  bool ready_ = false;
  std::set<quint32> created_;
};

// DISPLAY names the test's display; it is not set; only -display names it.
enum class Reach { Given, None, OnlyByOption };

}  // namespace

Q_DECLARE_METATYPE(Reach)

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void answers_data();
  void answers();

 private:
  std::unique_ptr<PrivateDisplay> display_;
};

void CommandLineTest::initTestCase() {
  display_ = std::make_unique<PrivateDisplay>(QSize(800, 600));
  QVERIFY2(display_->Ready(), qPrintable(display_->Error()));
}

void CommandLineTest::cleanupTestCase() {
  display_.reset();
}

void CommandLineTest::answers_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<Reach>("display");
  QTest::addColumn<int>("status");   // -1: the program runs and opens its window
  QTest::addColumn<QString>("out");  // a pattern for the whole standard output
  QTest::addColumn<QString>("err");  // a pattern for the whole standard error

  const QString help = QStringLiteral(
      "Usage: Quandrel \\[options\\]\n(.*\n)*Options:\n(.*\n)*"
      "  -h, --help +Show this help and exit\\.\n"
      "  -v, --version +Show the program's version and exit\\.\n"
      "  --list +Print every top-level window[^\n]*\n(.*\n)*"
      "  --json +With --list: print one JSON array instead\\.\n"
      "  --show <ID> +Show the window[^\n]*\n"
      "  --minimize <ID> +Minimize the window[^\n]*\n"
      "  --close <ID> +Close the window[^\n]*\n(.*\n)*"
      "  --move <ID> +Move the window's frame to X Y[^\n]*\n(.*\n)*"
      "  --rescue +Move every window whose frame lies wholly off the[^\n]*\n(.*\n)*"
      "Exit status: 0 done, 2 wrong arguments, 3 the window does not exist, 4 the desktop does\n"
      "not offer the request or refused it \\(the reason on standard error\\), 5 no desktop to "
      "talk\n"
      "to\\.\n");
  const QString version =
      QStringLiteral("Quandrel %1\n").arg(QRegularExpression::escape(QUANDREL_VERSION));
  const QString none;
  auto refused = [](const QString& what) {
    return QStringLiteral("Quandrel: [^\n]*%1[^\n]* Try 'Quandrel --help'\\.\n").arg(what);
  };
  const QStringList xcb{QStringLiteral("-platform"), QStringLiteral("xcb")};

  struct Case {
    const char* name;
    Reach display;
  };
  for (const Case& c : {Case{"display", Reach::Given}, Case{"no display", Reach::None}}) {
    const char* const name = c.name;
    const Reach display = c.display;
    auto row = [&](const char* what) -> QTestData& {
      return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(what, name)));
    };
    row("--help") << QStringList{QStringLiteral("--help")} << display << 0 << help << none;
    row("-h") << QStringList{QStringLiteral("-h")} << display << 0 << help << none;
    row("--version") << QStringList{QStringLiteral("--version")} << display << 0 << version << none;
    row("-v") << QStringList{QStringLiteral("-v")} << display << 0 << version << none;
    row("a toolkit option and --help")
        << (xcb + QStringList{QStringLiteral("--help")}) << display << 0 << help << none;
    row("an unknown option") << QStringList{QStringLiteral("--bogus")} << display << 2 << none
                             << refused(QStringLiteral("bogus"));
    row("an unknown option after --help")
        << QStringList{QStringLiteral("--help"), QStringLiteral("-frobnicate")} << display << 2
        << none << refused(QStringLiteral("frobnicate"));
    row("an argument") << QStringList{QStringLiteral("file.txt")} << display << 2 << none
                       << refused(QStringLiteral("file\\.txt"));
    row("a toolkit option's missing value") << QStringList{QStringLiteral("-platform")} << display
                                            << 2 << none << refused(QStringLiteral("platform"));
  }
  QTest::newRow("a toolkit option") << xcb << Reach::Given << -1 << none << none;
  QTest::newRow("the display as a toolkit option")
      << QStringList{QStringLiteral("-display"), QStringLiteral("<display>")} << Reach::OnlyByOption
      << -1 << none << none;
}

void CommandLineTest::answers() {
  QFETCH(QStringList, arguments);
  QFETCH(Reach, display);
  QFETCH(int, status);
  QFETCH(QString, out);
  QFETCH(QString, err);
  arguments.replaceInStrings(QStringLiteral("<display>"), display_->Name());

  CreationWatch watch(display_->Name());
  QVERIFY(watch.Ready());
  QTemporaryDir config;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  if (display == Reach::Given) {
    environment.insert(QStringLiteral("DISPLAY"), display_->Name());
  }
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  QProcess program;
  program.setProcessEnvironment(environment);
  TieToTest(program);
  program.start(QStringLiteral(QUANDREL_PROGRAM), arguments);
  QVERIFY(program.waitForStarted());

  if (status < 0) {
    QVERIFY2(WaitFor([&] { return watch.MainWindowMade(); }, ScaledMs(30000)),
             program.readAllStandardError().constData());
    program.kill();
    program.waitForFinished();
    return;
  }
  QVERIFY(program.waitForFinished(ScaledMs(30000)));
  const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
  const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == status, qPrintable(stdOut + stdErr));
  const QRegularExpression outPattern(QRegularExpression::anchoredPattern(out));
  const QRegularExpression errPattern(QRegularExpression::anchoredPattern(err));
  QVERIFY2(outPattern.match(stdOut).hasMatch(), qPrintable(stdOut));
  QVERIFY2(errPattern.match(stdErr).hasMatch(), qPrintable(stdErr));
  // Not one window, not even the toolkit's hidden ones: the program never reached the display.
  QVERIFY2(watch.Created().empty(), qPrintable(QString::number(watch.Created().size())));
  QVERIFY(QDir(config.path()).isEmpty());
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
