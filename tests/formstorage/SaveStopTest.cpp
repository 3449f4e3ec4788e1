// A save stopped at any of its system calls leaves the whole old settings file or the whole new
// one: the real program, ended with "E&xit", is killed just before each call on the settings
// file, its temporary files and its directory in turn (every open, write, ftruncate, fsync,
// fchmod, fchown, flock, rename, unlink, mkdir and close; tests/support/savestop), for every call
// the save reaches, and the next start and save go through as an undisturbed one does.
#include <QDir>
#include <QFile>
#include <QtTest>
#include <optional>

#include "PrivateDisplay.h"
#include "QuandrelProcess.h"

namespace {

// Far more calls than a start and a save make: a save that never ends under the count fails.
constexpr int kMostCalls = 200;

// Keys of the program's own, spelled otherwise than it writes them, and a section of someone
// else's that every save keeps: a new file made from no old one cannot pass for a new one.
const QByteArray kOld =
    "[Window Position]\n"
    "ShowCmd=0x1\n"
    "Visible=0\n"
    "Xpos_Text='12'\n"
    "\n"
    "[Kept]\n"
    "Kept=1\n";
// A temporary file that an earlier killed save left, for the save's clean-up to remove.
const QByteArray kLeftover = "[Window Position]\nShowCmd=";

std::optional<QByteArray> ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

QString Show(const std::optional<QByteArray>& content) {
  if (!content) return QStringLiteral("<no file>");
  return content->isEmpty() ? QStringLiteral("<an empty file>")
                            : QString::fromUtf8(content->left(200));
}

}  // namespace

class SaveStopTest : public QObject {
  Q_OBJECT

 private slots:
  void stoppedAtEachCallLeavesTheOldOrTheNewFile_data();
  void stoppedAtEachCallLeavesTheOldOrTheNewFile();

 private:
  void Prepare(const QString& start);
  // Starts the program and ends it with "E&xit", stopped at the given call (0: none). Answers
  // whether it was stopped; *calls is the number of calls it made.
  bool Run(PrivateDisplay& display, int call, int* calls, QByteArray* output);
  QString Config() const { return root_.filePath(QStringLiteral("config")); }
  QString Path() const { return Config() + QStringLiteral("/Quandrel.ini"); }
  QStringList Temporaries() const {
    return QDir(Config()).entryList({QStringLiteral("Quandrel.ini.*")}, QDir::Files);
  }

  QTemporaryDir root_;
};

void SaveStopTest::Prepare(const QString& start) {
  QVERIFY(QDir(Config()).removeRecursively());
  if (start == QLatin1String("a first save")) return;
  QVERIFY(QDir().mkpath(Config()));
  const auto write = [&](const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
  };
  write(Path(), kOld);
  write(Path() + QStringLiteral(".tmp123456"), kLeftover);
}

bool SaveStopTest::Run(PrivateDisplay& display, int call, int* calls, QByteArray* output) {
  QuandrelProcess program(display, Config());
  program.SetEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUANDREL_SAVESTOP));
  program.SetEnvironment(QStringLiteral("QUANDREL_STOP_DIR"), Config());
  program.SetEnvironment(QStringLiteral("QUANDREL_STOP_NAME"), QStringLiteral("Quandrel.ini"));
  program.SetEnvironment(QStringLiteral("QUANDREL_STOP_AT"), QString::number(call));
  // The preloaded library comes before the sanitizers' runtime.
  program.SetEnvironment(
      QStringLiteral("ASAN_OPTIONS"),
      qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
  if (program.Start() != 0) program.Exit();
  const int status = program.Finish(nullptr);
  *output = program.Output();
  const bool stopped = output->contains("savestop: stopped\n");
  if (!stopped && status != 0) {
    *output = "the program ended with " + program.Ending().toUtf8() + ":\n" + *output;
  }
  *calls = 0;
  for (const QByteArray& line : output->split('\n')) {
    if (line.startsWith("savestop: ") && line.endsWith(" calls")) {
      *calls = line.mid(10, line.size() - 16).toInt();
    }
  }
  if (stopped) *calls = call - 1;
  return stopped;
}

void SaveStopTest::stoppedAtEachCallLeavesTheOldOrTheNewFile_data() {
  QTest::addColumn<QString>("start");
  QTest::newRow("over an old file") << "an old file";
  QTest::newRow("a first save") << "a first save";
}

void SaveStopTest::stoppedAtEachCallLeavesTheOldOrTheNewFile() {
  QFETCH(QString, start);
  QVERIFY(root_.isValid());
  PrivateDisplay display(QSize(1024, 768));
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  const std::optional<QByteArray> before =
      start == QLatin1String("an old file") ? std::optional<QByteArray>(kOld) : std::nullopt;

  // An undisturbed run gives the new file and the number of calls.
  Prepare(start);
  int total = 0;
  QByteArray output;
  QVERIFY2(!Run(display, 0, &total, &output), output.constData());
  const std::optional<QByteArray> renewed = ReadFile(Path());
  QVERIFY2(renewed && renewed->contains("Visible=1\n"), qPrintable(Show(renewed)));
  QVERIFY2(Temporaries().isEmpty(), qPrintable(Temporaries().join(' ')));
  if (before) QVERIFY(renewed->contains("[Kept]\nKept=1\n"));
  QVERIFY2(total > 0, output.constData());
  QStringList sequence;
  for (const QByteArray& line : output.split('\n')) {
    const QList<QByteArray> words = line.split(' ');
    if (words.size() >= 4 && words[0] == "savestop:" && words[1] != "stopped") {
      sequence << QString::fromUtf8(words[2]);
    }
  }

  int call = 1;
  for (; call <= kMostCalls; ++call) {
    Prepare(start);
    int calls = 0;
    const bool stopped = Run(display, call, &calls, &output);
    const std::optional<QByteArray> left = ReadFile(Path());
    QByteArray named;
    for (const QByteArray& line : output.split('\n')) {
      if (line.startsWith("savestop: " + QByteArray::number(call) + ' ')) named = line.mid(10);
    }
    const QString where = QStringLiteral("stopped before call %1: ").arg(QString::fromUtf8(named));
    QVERIFY2(left == before || left == renewed, qPrintable(where + Show(left)));
    // The next start reads it and its save ends as an undisturbed one.
    int unused = 0;
    QByteArray next;
    QVERIFY2(!Run(display, 0, &unused, &next), next.constData());
    QVERIFY2(ReadFile(Path()) == renewed,
             qPrintable(where + "the next save wrote " + Show(ReadFile(Path()))));
    QVERIFY2(Temporaries().isEmpty(), qPrintable(where + Temporaries().join(' ')));
    if (!stopped) break;
  }
  QVERIFY2(call <= kMostCalls, "the save was never through");
  QCOMPARE(call - 1, total);
  qInfo("%s: stopped before each of %d calls: %s", qPrintable(start), total,
        qPrintable(sequence.join(' ')));
}

QTEST_GUILESS_MAIN(SaveStopTest)
#include "SaveStopTest.moc"
