// The extension's caller check on a private headless GNOME Shell, with files as a package and a
// user can really put them: the program replaced under a running caller, as an upgrade does, and
// callers that claim the installed path or run the installed file from elsewhere. The caller is
// gjs, put at the installed path: the check looks at the caller's executable alone.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <system_error>

#include "ChildProcess.h"
#include "PrivateGnomeShell.h"
#include "Wait.h"

namespace {

constexpr char kAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";

QString CallerScript() {
  return QStringLiteral(QUANDREL_SOURCE_DIR) + QStringLiteral("/tests/gnome/ExtensionCaller.js");
}

QString Gjs() {
  return QFileInfo(QStringLiteral("/usr/bin/gjs")).canonicalFilePath();
}

// What /proc tells of the process's executable.
QString ExeLink(qint64 pid) {
  return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

// The executable as a package puts it: a new file renamed over the old one, which a running
// process then runs deleted.
bool Install(const QString& path) {
  const QString fresh = path + QStringLiteral(".new");
  QFile::remove(fresh);
  if (!QFile::copy(Gjs(), fresh)) return false;
  std::error_code error;
  std::filesystem::rename(fresh.toStdString(), path.toStdString(), error);
  return !error;
}

// One caller process: started by the command, ready once it is on the bus.
class Caller {
 public:
  Caller(const QString& program, const QStringList& arguments) {
    TieToTest(process_);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
    ready_ = Line() == "ready";
  }
  explicit Caller(const QString& executable) : Caller(executable, {CallerScript()}) {}
  ~Caller() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(ScaledMs(5000))) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  bool Ready() const { return ready_; }
  qint64 Pid() const { return process_.processId(); }
  // "done" or the name of the D-Bus error the extension answered.
  QByteArray List() {
    process_.write("List\n");
    return Line();
  }

 private:
  QByteArray Line() {
    WaitFor(
        [&] {
          return process_.canReadLine() ||
                 (process_.waitForReadyRead(100) && process_.canReadLine()) ||
                 process_.state() == QProcess::NotRunning;
        },
        ScaledMs(20000));
    return process_.readLine().trimmed();
  }

  QProcess process_;
  bool ready_ = false;
};

bool MountNamespaces() {
  QProcess unshare;
  unshare.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")});
  return unshare.waitForFinished(ScaledMs(10000)) && unshare.exitStatus() == QProcess::NormalExit &&
         unshare.exitCode() == 0;
}

}  // namespace

class GnomeCallerCheckTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void aCallerUpgradedUnderItIsStillAnswered();
  void aCallerUpgradedBeforeItsFirstCallIsRefused();
  void othersAreRefused_data();
  void othersAreRefused();

 private:
  QTemporaryDir root_;
  QString installed_;
  std::unique_ptr<PrivateGnomeShell> shell_;
};

void GnomeCallerCheckTest::initTestCase() {
  QVERIFY(root_.isValid());
  const QString bin = QFileInfo(root_.path()).canonicalFilePath() + QStringLiteral("/bin");
  QVERIFY(QDir().mkpath(bin));
  installed_ = bin + QStringLiteral("/Quandrel");
  QVERIFY(Install(installed_));
  shell_ = std::make_unique<PrivateGnomeShell>(QStringList{installed_});
  QVERIFY2(shell_->Ready(), qPrintable(shell_->Error()));
  shell_->Enter();
}

void GnomeCallerCheckTest::cleanupTestCase() {
  shell_.reset();
}

void GnomeCallerCheckTest::init() {
  // Every case starts from a freshly installed file.
  QVERIFY(Install(installed_));
}

void GnomeCallerCheckTest::aCallerUpgradedUnderItIsStillAnswered() {
  Caller running(installed_);
  QVERIFY(running.Ready());
  QCOMPARE(running.List(), QByteArray("done"));
  QVERIFY(Install(installed_));
  QCOMPARE(ExeLink(running.Pid()), installed_ + QStringLiteral(" (deleted)"));
  QCOMPARE(running.List(), QByteArray("done"));
  QCOMPARE(running.List(), QByteArray("done"));
  // And a caller of the new file, as the next start is.
  Caller next(installed_);
  QVERIFY(next.Ready());
  QCOMPARE(next.List(), QByteArray("done"));
}

// The deleted file of a caller never admitted cannot be told from a file of the caller's own
// that was mounted there and deleted (a row below): such a program is to be restarted.
void GnomeCallerCheckTest::aCallerUpgradedBeforeItsFirstCallIsRefused() {
  Caller running(installed_);
  QVERIFY(running.Ready());
  QVERIFY(Install(installed_));
  QCOMPARE(ExeLink(running.Pid()), installed_ + QStringLiteral(" (deleted)"));
  QCOMPARE(running.List(), QByteArray(kAccessDenied));
}

void GnomeCallerCheckTest::othersAreRefused_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("a copy at another path") << QStringLiteral("copy");
  QTest::newRow("a hard link at another path") << QStringLiteral("link");
  // The caller's own mount namespace shows its own file at the installed path.
  QTest::newRow("another file mounted over the installed path") << QStringLiteral("mount");
  QTest::newRow("another file mounted over it, then deleted") << QStringLiteral("mount-delete");
}

void GnomeCallerCheckTest::othersAreRefused() {
  QFETCH(QString, how);
  QTemporaryDir other;
  const QString elsewhere =
      QFileInfo(other.path()).canonicalFilePath() + QStringLiteral("/Quandrel");
  std::unique_ptr<Caller> caller;
  QString link = elsewhere;
  if (how == QLatin1String("copy")) {
    QVERIFY(QFile::copy(Gjs(), elsewhere));
    caller = std::make_unique<Caller>(elsewhere);
  } else if (how == QLatin1String("link")) {
    std::error_code error;
    std::filesystem::create_hard_link(installed_.toStdString(), elsewhere.toStdString(), error);
    QVERIFY2(!error, error.message().c_str());
    caller = std::make_unique<Caller>(elsewhere);
  } else {
    if (!MountNamespaces()) QSKIP("this system gives no mount namespace (unshare -m)");
    QVERIFY(QFile::copy(Gjs(), elsewhere));
    const QString bin = QFileInfo(installed_).path();
    caller = std::make_unique<Caller>(
        QStringLiteral("unshare"),
        QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("mount --bind \"$0\" \"$1\" && exec \"$1/Quandrel\" \"$2\""),
                    QFileInfo(elsewhere).path(), bin, CallerScript()});
    link = installed_;
  }
  QVERIFY(caller->Ready());
  if (how == QLatin1String("mount-delete")) {
    QVERIFY(QFile::remove(elsewhere));
    link += QStringLiteral(" (deleted)");
  }
  // The system shows what the case claims. In a chroot, /proc names the file another mount
  // namespace shows by its path outside the root, and so it does to the extension in there.
  const QString shown = ExeLink(caller->Pid());
  if (how.startsWith(QLatin1String("mount")) && shown != link && shown.endsWith(link)) {
    QSKIP("in a chroot, /proc names a mounted file by its path outside the root");
  }
  QCOMPARE(shown, link);
  QCOMPARE(caller->List(), QByteArray(kAccessDenied));
  // The installed program is still answered.
  Caller installed(installed_);
  QVERIFY(installed.Ready());
  QCOMPARE(installed.List(), QByteArray("done"));
}

QTEST_GUILESS_MAIN(GnomeCallerCheckTest)
#include "GnomeCallerCheckTest.moc"
