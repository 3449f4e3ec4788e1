// The program's window requests from the command line on Windows' own window services, against
// real windows of another process (the test helper), checked by the system's own calls: the list
// as JSON with hostile titles and as tab-separated lines, the commands with their statuses, and
// the rescue of a window moved to (5000, 5000). The program is a windowed one: its answer reaches
// the caller through the standard handles the caller gave it.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include "HelperStart.h"
#include "Wait.h"
#include "formstorage/ProfileFile.h"
#include "platform/WinApi.h"

namespace {

// Runs the program as a separate process for each request and compares its exit status, output and
// error text with what Win32 calls report about the helper's windows. initTestCase() starts the
// helper once and fills windows_ in the order of kTitles, so one index names the same window in
// both. The tests share these windows and run in the order they are declared, so each must leave
// behind what the later ones need. Requests go through Quandrel(), and Listed() builds on it to
// look up a single window's record.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The titles after the first hold characters JSON has to escape. The tab and the line break would
// also split a row of the tab-separated list if they were written out raw.
const QStringList kTitles{QStringLiteral("Quandrel cli plain"),
                          QStringLiteral("say \"hi\" \\ back\\"), QStringLiteral("tab\there"),
                          QStringLiteral("line\nend")};

// A status of -1 means the program did not start or did not end in time. No test expects that
// value, so such a run fails at the status check.
struct Run {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

}  // namespace

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void listsTheHelpersWindows();
  void commandsTellHowTheyEnded();
  void rescueBringsBackAWindowOffTheScreen();
  // Has to stay the last test: it ends the helper, and every window in windows_ goes with it.
  void aGoneWindowIsGone();

 private:
  Run Quandrel(const QStringList& arguments);
  QJsonObject Listed(HWND window);

  QProcess helper_;
  std::vector<HWND> windows_;
  // The settings directory's entries with their times, before the first run.
  QStringList Settings() const;
  QStringList settingsBefore_;
};

void CommandLineTest::initTestCase() {
  // Taken before any request runs, or a file written by the first one would already count as
  // there.
  settingsBefore_ = Settings();
  QVERIFY2(HelperStart::Start(helper_, QStringLiteral(QUANDREL_WIN32HELPER), kTitles),
           qPrintable(helper_.errorString()));
  QStringList handles;
  // The helper prints one handle per line. canReadLine() leaves a half-arrived line in the buffer
  // until the next poll, so a handle is never read in two pieces.
  QVERIFY(WaitFor(
      [&] {
        while (helper_.canReadLine()) handles << QString::fromLatin1(helper_.readLine()).trimmed();
        return handles.size() == kTitles.size();
      },
      ScaledMs(20000)));
  for (const QString& handle : handles) windows_.push_back(HandleOf(handle.toUInt()));
  for (HWND window : windows_) QVERIFY(IsWindow(window));
}

void CommandLineTest::cleanupTestCase() {
  helper_.kill();
  helper_.waitForFinished();
  // No request read or wrote a settings file.
  QCOMPARE(Settings(), settingsBefore_);
}

// One string per entry with name, size and time to the millisecond, so that rewriting a file at
// the same length still shows. QDir sorts by name by default, which makes two snapshots comparable
// as lists.
QStringList CommandLineTest::Settings() const {
  QStringList entries;
  const QDir directory(QString::fromStdString(ProfileFile::ConfigDirectory()));
  for (const QFileInfo& entry : directory.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    entries << entry.fileName() + QLatin1Char(' ') + QString::number(entry.size()) +
                   QLatin1Char(' ') + entry.lastModified().toString(Qt::ISODateWithMs);
  }
  return entries;
}

Run CommandLineTest::Quandrel(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(QUANDREL_PROGRAM), arguments);
  Run run;
  if (!process.waitForFinished(ScaledMs(60000))) {
    // The process is ended and waited for here, as a QProcess must not be destroyed while its
    // program still runs.
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitCode();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// Starts the program anew on each call, so the record shows the window as it is now. A window not
// in the list, or output that is not JSON, gives an empty object. Callers therefore read a flag
// with the default that fails their check, such as toBool(true) where false is expected.
QJsonObject CommandLineTest::Listed(HWND window) {
  const Run run = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
  for (const QJsonValue& value : QJsonDocument::fromJson(run.out).array()) {
    if (value[QStringLiteral("handle")].toInteger() == HandleNumber(window)) {
      return value.toObject();
    }
  }
  return {};
}

void CommandLineTest::listsTheHelpersWindows() {
  const Run json = Quandrel({QStringLiteral("--list"), QStringLiteral("--json")});
  QCOMPARE(json.status, 0);
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json.out, &error);
  QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
  QVERIFY(document.isArray());
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    QJsonObject record;
    for (const QJsonValue& value : document.array()) {
      if (value[QStringLiteral("handle")].toInteger() == HandleNumber(windows_[i])) {
        record = value.toObject();
      }
    }
    QVERIFY2(!record.isEmpty(), qPrintable(kTitles[static_cast<qsizetype>(i)]));
    QCOMPARE(record[QStringLiteral("title")].toString(), kTitles[static_cast<qsizetype>(i)]);
    QCOMPARE(record[QStringLiteral("owner")].toString(),
             QStringLiteral("quandrel-win32helper.exe"));
    QCOMPARE(record[QStringLiteral("pid")].toInteger(), helper_.processId());
    QCOMPARE(record[QStringLiteral("minimized")].toBool(true), false);
    QCOMPARE(record[QStringLiteral("hidden")].toBool(true), false);
    RECT outer{};
    QVERIFY(GetWindowRect(windows_[i], &outer));
    const QJsonObject rect = record[QStringLiteral("rect")].toObject();
    // A RECT's right and bottom lie just outside the window, so the plain difference is the width
    // or height: left 10 and right 310 give 300.
    QCOMPARE(rect[QStringLiteral("x")].toInt(), outer.left);
    QCOMPARE(rect[QStringLiteral("y")].toInt(), outer.top);
    QCOMPARE(rect[QStringLiteral("width")].toInt(), outer.right - outer.left);
    QCOMPARE(rect[QStringLiteral("height")].toInt(), outer.bottom - outer.top);
  }
  const Run tsv = Quandrel({QStringLiteral("--list")});
  QCOMPARE(tsv.status, 0);
  QList<QByteArray> lines = tsv.out.split('\n');
  // The output ends with a line break, so the split leaves an empty last piece: "a\nb\n" gives
  // "a", "b" and "". It is taken off here so that only the header and the rows remain.
  QVERIFY(lines.size() >= 2 && lines.takeLast().isEmpty());
  QCOMPARE(lines.takeFirst(), QByteArray("HANDLE\tOWNER\tPID\tX\tY\tWIDTH\tHEIGHT\tSTATE\tTITLE"));
  QCOMPARE(lines.size(), document.array().size());
  // Nine columns make eight tabs. A raw tab in a title would make nine, and a raw line break would
  // already have upset the row count above.
  for (const QByteArray& line : lines) QCOMPARE(line.count('\t'), 8);
}

void CommandLineTest::commandsTellHowTheyEnded() {
  const HWND window = windows_[0];
  RECT before{};
  QVERIFY(GetWindowRect(window, &before));
  // The negative coordinate also checks that "-5" is taken as a number and not as an option.
  Run run = Quandrel({QStringLiteral("--move"), QString::number(HandleNumber(window)),
                      QStringLiteral("-5"), QStringLiteral("10")});
  QVERIFY2(run.status == 0, run.err.constData());
  QVERIFY(WaitFor([&] {
    RECT now{};
    return GetWindowRect(window, &now) && now.left == -5 && now.top == 10 &&
           now.right - now.left == before.right - before.left &&
           now.bottom - now.top == before.bottom - before.top;
  }));
  run = Quandrel({QStringLiteral("--close"), QString::number(HandleNumber(window))});
  QVERIFY2(run.status == 0, run.err.constData());
  // For the helper's window, a close request ends in a minimized window that still exists, which
  // is why the test can go on using it.
  QVERIFY(WaitFor([&] { return IsIconic(window) != FALSE; }));
  QCOMPARE(Listed(window)[QStringLiteral("minimized")].toBool(), true);
  run = Quandrel({QStringLiteral("--show"), QString::number(HandleNumber(window))});
  QCOMPARE(run.status, 0);
  QVERIFY(IsIconic(window) != FALSE);
  // --show left the window minimized, so the test restores it itself. Otherwise the wait after
  // --minimize would succeed without the command having done anything.
  ShowWindow(window, SW_RESTORE);
  QVERIFY(WaitFor([&] { return IsIconic(window) == FALSE; }));
  run = Quandrel({QStringLiteral("--minimize"), QString::number(HandleNumber(window))});
  QCOMPARE(run.status, 0);
  QVERIFY(WaitFor([&] { return IsIconic(window) != FALSE; }));
  ShowWindow(window, SW_RESTORE);
}

void CommandLineTest::rescueBringsBackAWindowOffTheScreen() {
  const HWND window = windows_[1];
  RECT before{};
  QVERIFY(GetWindowRect(window, &before));
  const int width = before.right - before.left;
  const int height = before.bottom - before.top;
  QVERIFY(MoveWindow(window, 5000, 5000, width, height, TRUE));
  // A minimized window, which Windows parks at (-32000, -32000), is no lost one: it stays.
  const HWND minimized = windows_[3];
  // CloseWindow() minimizes a window, despite its name, and does not destroy it.
  QVERIFY(CloseWindow(minimized));
  QVERIFY(WaitFor([&] { return IsIconic(minimized) != FALSE; }));
  QVERIFY(WaitFor([&] { return Listed(window)[QStringLiteral("offScreen")].toBool(); }));
  const Run run = Quandrel({QStringLiteral("--rescue")});
  QVERIFY2(run.status == 0, run.err.constData());
  RECT area{};
  QVERIFY(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  // The window is expected in the bottom right corner of the work area, its size kept. With a work
  // area ending at 1920 and a width of 300, left is 1620.
  const int left = area.right - width;
  const int top = area.bottom - height;
  // The whole output is compared, so a line for any other window, the minimized one included,
  // fails the test.
  QCOMPARE(run.out, QByteArray::number(HandleNumber(window)) + '\t' + QByteArray::number(left) +
                        '\t' + QByteArray::number(top) + '\t' + QByteArray::number(width) + '\t' +
                        QByteArray::number(height) + '\n');
  // Wine, under the X window manager that frames its windows, lands a frame that touches the
  // screen's bottom edge a pixel higher than asked (seen with openbox); Windows lands it exactly.
  const int landing = UnderWine() ? top - 1 : top;
  // Declared outside the lambda so that the failure message can show the last position polled.
  RECT now{};
  QVERIFY2(WaitFor([&] {
             return GetWindowRect(window, &now) && now.left == left && now.top == landing &&
                    now.right - now.left == width && now.bottom - now.top == height;
           }),
           qPrintable(QStringLiteral("%1,%2").arg(now.left).arg(now.top)));
  QCOMPARE(Listed(window)[QStringLiteral("offScreen")].toBool(true), false);
  QVERIFY(IsIconic(minimized) != FALSE);
  QCOMPARE(Listed(minimized)[QStringLiteral("offScreen")].toBool(true), false);
  ShowWindow(minimized, SW_RESTORE);
}

void CommandLineTest::aGoneWindowIsGone() {
  const HWND window = windows_[2];
  helper_.kill();
  helper_.waitForFinished();
  QVERIFY(WaitFor([&] { return IsWindow(window) == FALSE; }));
  const QString id = QString::number(HandleNumber(window));
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("--show"), id}, QStringList{QStringLiteral("--close"), id},
        QStringList{QStringLiteral("--move"), id, QStringLiteral("1"), QStringLiteral("2")}}) {
    const Run run = Quandrel(arguments);
    QCOMPARE(run.status, 3);
    QCOMPARE(run.err, QByteArray("Quandrel: window " + id.toLatin1() + " does not exist.\n"));
  }
  // The coordinates are missing and the window is gone as well. Status 2 instead of 3 shows that
  // the arguments are judged before the window is looked up.
  const Run usage = Quandrel({QStringLiteral("--move"), id});
  QCOMPARE(usage.status, 2);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
