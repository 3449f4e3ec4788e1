// The ToolHelp process walk over /proc: finding a process and its executable, reading names only
// where asked, and its failure paths.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <new>
#include <set>
#include <vector>

#include "platform/WinApi.h"
#include "platform/linux/PlatformSeams.h"
#include "platform/linux/ProcessName.h"
#include "support/ChildProcess.h"
#include "support/ExeName.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"

namespace {

// Walks a whole snapshot taken with processId; answers every entry's pid and the named ones'
// names by pid.
struct Walk {
  // Kept in the order of the walk and with any repeats, so tests can check both order and
  // uniqueness.
  std::vector<DWORD> pids;
  std::map<DWORD, QByteArray> names;
};

// processId chooses whose name is read, not which processes are listed: a pid gives that one name,
// 0 gives the names of all. A snapshot that could not be made gives an empty Walk.
Walk WalkAll(DWORD processId) {
  Walk walk;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, processId);
  if (snapshot == nullptr) return walk;
  PROCESSENTRY32 entry;
  // The size has to be set before the first call, since Process32First refuses an entry that
  // states too small a one.
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry)) {
    walk.pids.push_back(entry.th32ProcessID);
    // The name is copied into the map here because the next step of the walk reuses the same
    // entry.
    if (entry.szExeFile[0] != '\0') walk.names[entry.th32ProcessID] = entry.szExeFile;
  }
  CloseHandle(snapshot);
  return walk;
}

// The walk's name for the process as a child of this test sees it, run as the user uid: a plain
// user may not read another user's /proc/PID/exe. "no child" when the child could not run so.
QByteArray ExeNameAs(uid_t uid, DWORD pid) {
  int fds[2];
  if (::pipe(fds) != 0) return "no child";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
        ::setresuid(uid, uid, uid) != 0) {
      ::_exit(2);
    }
    const QByteArray name = ExeNameOf(pid);
    const bool written = ::write(fds[1], name.constData(), static_cast<std::size_t>(name.size())) ==
                         static_cast<ssize_t>(name.size());
    ::_exit(written ? 0 : 3);
  }
  ::close(fds[1]);
  QByteArray name;
  char buffer[512];
  for (ssize_t n; child > 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
    name.append(buffer, static_cast<qsizetype>(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return "no child";
  }
  return name;
}

QByteArray CommandLineOf(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ProcessSnapshotTest : public QObject {
  Q_OBJECT

 private slots:
  // Besides hooks that capture a test's locals, this clears processServicesMissing, which would
  // otherwise leave the next test without snapshots.
  void cleanup() { PlatformSeams::Reset(); }

  void findsAProcessAndItsFullExecutablePath();
  void readsOnlyTheNamedProcessName();
  void unnamedSnapshotNamesEveryEntry();
  void dropsTheDeletedMark();
  void deletedMarkParsing_data();
  void deletedMarkParsing();
  void anotherUsersProcessIsNamedOnlyByTheSystem();
  void longNamesAreCutOnACharacterBoundary();
  void refusesAShortEntry();
  void missingServicesGiveNoSnapshot();
  void aFailingWalkThrowsToTheCaller();
  void refusesUnknownHandles();
};

void ProcessSnapshotTest::findsAProcessAndItsFullExecutablePath() {
  WindowHelper helper;
  QVERIFY(helper.Started());
  const auto pid = static_cast<DWORD>(helper.Pid());
  // The kernel's link to a process's executable has symbolic links resolved, so the expected path
  // is made canonical as well; a build directory reached through a link would differ otherwise.
  QCOMPARE(QString::fromUtf8(ExeNameOf(pid)),
           QFileInfo(WindowHelper::Program()).canonicalFilePath());
  QCOMPARE(QString::fromUtf8(ExeNameOf(static_cast<DWORD>(::getpid()))),
           QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

void ProcessSnapshotTest::readsOnlyTheNamedProcessName() {
  const auto self = static_cast<DWORD>(::getpid());
  std::vector<DWORD> nameReads;
  PlatformSeams::Get().processNameRead = [&](DWORD pid) { nameReads.push_back(pid); };

  // The program's walk reads one name, whatever comes before the match...
  QVERIFY(!ExeNameOf(self).isEmpty());
  QCOMPARE(nameReads, std::vector<DWORD>{self});

  // ...and so does a walk over every entry: the others carry no name.
  nameReads.clear();
  const Walk walk = WalkAll(self);
  // The walk passes every process and still reads one name, because the pid given when the
  // snapshot was made decides what is read.
  QCOMPARE(nameReads, std::vector<DWORD>{self});
  QCOMPARE(walk.names.size(), std::size_t{1});
  QVERIFY(walk.names.contains(self));
  // Every process is still there once, the named one first.
  QVERIFY(walk.pids.size() > 2);
  QCOMPARE(walk.pids.front(), self);
  QCOMPARE(std::set<DWORD>(walk.pids.begin(), walk.pids.end()).size(), walk.pids.size());
  // The parent is a process other than the named one, so finding it shows that the list was not
  // narrowed to the match.
  QVERIFY(std::find(walk.pids.begin(), walk.pids.end(), static_cast<DWORD>(::getppid())) !=
          walk.pids.end());

  // A process that has ended is looked for among all, and not found.
  QProcess ended;
  TieToTest(ended);
  ended.start(QStandardPaths::findExecutable("true"), {});
  QVERIFY(ended.waitForStarted(ScaledMs(10000)));
  // The pid is taken before waitForFinished, because QProcess answers 0 once it has noticed the
  // end. That wait also reaps the child; a zombie would still have its entry in /proc.
  const auto gone = static_cast<DWORD>(ended.processId());
  QVERIFY(ended.waitForFinished(ScaledMs(10000)));
  QVERIFY(gone != 0);
  nameReads.clear();
  QCOMPARE(ExeNameOf(gone), QByteArray("no match"));
  QVERIFY(nameReads.empty());
}

void ProcessSnapshotTest::unnamedSnapshotNamesEveryEntry() {
  int nameReads = 0;
  PlatformSeams::Get().processNameRead = [&](DWORD) { ++nameReads; };
  const Walk walk = WalkAll(0);
  // Compared with pids, not with names: an entry whose name came out empty is left out of names
  // but still counts as a read.
  QCOMPARE(static_cast<std::size_t>(nameReads), walk.pids.size());
  // With no named process to put first, the entries come in rising order of pid.
  QVERIFY(std::is_sorted(walk.pids.begin(), walk.pids.end()));
  const auto self = static_cast<DWORD>(::getpid());
  QCOMPARE(QString::fromUtf8(walk.names.at(self)),
           QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

void ProcessSnapshotTest::dropsTheDeletedMark() {
  // A running program whose file has been removed since it started.
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString copy = dir.filePath("vanishing-sleep");
  QVERIFY(QFile::copy(QStandardPaths::findExecutable("sleep"), copy));
  QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
  QProcess process;
  TieToTest(process);
  process.start(copy, {"30"});
  QVERIFY(process.waitForStarted(ScaledMs(10000)));
  // The file goes only once the program is running from it; from then on the kernel's link ends in
  // " (deleted)".
  QVERIFY(QFile::remove(copy));
  const auto pid = static_cast<DWORD>(process.processId());
  // canonicalFilePath answers an empty string for a file that does not exist, so only the
  // directory is resolved and the name is added by hand.
  QCOMPARE(QString::fromUtf8(ExeNameOf(pid)),
           QFileInfo(dir.path()).canonicalFilePath() + "/vanishing-sleep");
  process.kill();
  process.waitForFinished(ScaledMs(10000));
}

void ProcessSnapshotTest::deletedMarkParsing_data() {
  QTest::addColumn<QByteArray>("link");
  QTest::addColumn<QByteArray>("expected");
  QTest::newRow("marked") << QByteArray("/usr/bin/app (deleted)") << QByteArray("/usr/bin/app");
  QTest::newRow("unmarked") << QByteArray("/usr/bin/app") << QByteArray("/usr/bin/app");
  // One mark is taken off and no more, so a file whose own name ends in " (deleted)" keeps that
  // part.
  QTest::newRow("only the last mark")
      << QByteArray("/tmp/a (deleted) (deleted)") << QByteArray("/tmp/a (deleted)");
  QTest::newRow("mark inside the name")
      << QByteArray("/tmp/a (deleted)b") << QByteArray("/tmp/a (deleted)b");
  // Taking the mark off here would leave an empty path, so the text stays whole.
  QTest::newRow("nothing but the mark") << QByteArray(" (deleted)") << QByteArray(" (deleted)");
}

void ProcessSnapshotTest::deletedMarkParsing() {
  QFETCH(QByteArray, link);
  QFETCH(QByteArray, expected);
  // The result is a string_view, so the text it was made from is held in a variable that outlives
  // the comparison.
  const std::string text = link.toStdString();
  const std::string_view stripped = ProcessName::StripDeletedSuffix(text);
  QCOMPARE(QByteArray(stripped.data(), static_cast<qsizetype>(stripped.size())), expected);
}

// A process of root's whose command line names another program: to root the walk names the
// executable it runs; to a plain user, who may not read the executable's link, it names nothing
// rather than what the process wrote of itself.
void ProcessSnapshotTest::anotherUsersProcessIsNamedOnlyByTheSystem() {
  if (::geteuid() != 0) QSKIP("only root can start a child as another user");
  const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
  QVERIFY(!sleep.isEmpty());
  QProcess claimer;
  TieToTest(claimer);
  claimer.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("exec -a /usr/bin/firefox sleep 600")});
  QVERIFY(claimer.waitForStarted());
  const qint64 pid = claimer.processId();
  QVERIFY(WaitFor([&] { return CommandLineOf(pid).startsWith("/usr/bin/firefox"); }));

  QCOMPARE(QString::fromUtf8(ExeNameOf(static_cast<DWORD>(pid))),
           QFileInfo(sleep).canonicalFilePath());
  // nobody, as Debian has it.
  QCOMPARE(ExeNameAs(65534, static_cast<DWORD>(pid)), QByteArray());
  claimer.kill();
  claimer.waitForFinished();
}

void ProcessSnapshotTest::longNamesAreCutOnACharacterBoundary() {
  // A name longer than the entry's field is cut on a character boundary.
  const std::string longName = std::string(258, 'a') + "é";
  QCOMPARE(ProcessName::FitLength(longName, 260), std::size_t{258});
}

void ProcessSnapshotTest::refusesAShortEntry() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
  QVERIFY(snapshot != nullptr);
  PROCESSENTRY32 entry;
  entry.dwSize = 295;
  SetLastError(0);
  QCOMPARE(Process32First(snapshot, &entry), FALSE);
  QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
  QCOMPARE(Process32Next(snapshot, &entry), FALSE);
  // 296 is the smallest size accepted and 295 is one byte short of it. The refused calls leave the
  // snapshot usable, so the same handle now gives its first entry.
  entry.dwSize = 296;
  QCOMPARE(Process32First(snapshot, &entry), TRUE);
  QCOMPARE(CloseHandle(snapshot), TRUE);
}

void ProcessSnapshotTest::missingServicesGiveNoSnapshot() {
  PlatformSeams::Get().processServicesMissing = true;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
  // Failure is a null handle here, not Win32's INVALID_HANDLE_VALUE; WalkAll tests for null
  // accordingly. The walk calls must take that null and answer FALSE.
  QCOMPARE(snapshot, nullptr);
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  QCOMPARE(Process32First(snapshot, &entry), FALSE);
  QCOMPARE(Process32Next(snapshot, &entry), FALSE);
}

void ProcessSnapshotTest::aFailingWalkThrowsToTheCaller() {
  // Making the snapshot does not throw: the hook takes effect in Process32First, and the exception
  // leaves through that call instead of becoming a FALSE.
  PlatformSeams::Get().nextSnapshotWalk = [] { throw std::bad_alloc(); };
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  QVERIFY_THROWS_EXCEPTION(std::bad_alloc, Process32First(snapshot, &entry));
  // Only the next walk fails.
  QCOMPARE(Process32First(snapshot, &entry), TRUE);
  QCOMPARE(CloseHandle(snapshot), TRUE);
}

void ProcessSnapshotTest::refusesUnknownHandles() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
  QCOMPARE(CloseHandle(snapshot), TRUE);
  SetLastError(0);
  // The first close ends the handle's life, so closing it again or walking it is refused with
  // ERROR_INVALID_HANDLE.
  QCOMPARE(CloseHandle(snapshot), FALSE);
  QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  QCOMPARE(Process32First(snapshot, &entry), FALSE);
  QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
  // Without TH32CS_SNAPPROCESS a snapshot holds no process.
  snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  // This handle is valid, so the error tells of an empty list and not of a bad handle.
  QCOMPARE(Process32First(snapshot, &entry), FALSE);
  QCOMPARE(GetLastError(), ERROR_NO_MORE_FILES);
  CloseHandle(snapshot);
}

QTEST_MAIN(ProcessSnapshotTest)
#include "ProcessSnapshotTest.moc"
