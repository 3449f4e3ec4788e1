// A save stopped at any of its file calls leaves the settings whole, old or new, and the next start
// reads them: the save of the program's own code, in a process of its own that ends at the chosen
// call as a kill would end it, for every call the save reaches in turn.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "HelperStart.h"
#include "Wait.h"
#include "formstorage/AtomicFile.h"

namespace {

// Far more calls than a save makes: a save that never ends under the count fails.
constexpr int kMostCalls = 400;

const QByteArray kOld = "[Window Position]\r\nShowCmd=1\r\nKey0=old\r\nKey7=old\r\n";
// A whole copy that a killed save of an earlier version left, with no settings file beside it.
const QByteArray kLeftover = "[Window Position]\r\nShowCmd=3\r\nKey0=left\r\nLeftover=1\r\n";
const QString kLeftoverName = QStringLiteral("Quandrel.ini.new-792");

std::optional<QByteArray> ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

QString Show(const std::optional<QByteArray>& content) {
  if (!content) return QStringLiteral("<no file>");
  return content->isEmpty() ? QStringLiteral("<an empty file>")
                            : QString::fromUtf8(content->left(80));
}

}  // namespace

class SaveKillTest : public QObject {
  Q_OBJECT

 private slots:
  void stoppedAtEachCallLeavesAWholeFile_data();
  void stoppedAtEachCallLeavesAWholeFile();

 private:
  void Prepare(const QString& start);
  // Runs the save, stopped at the given call (0: none); answers its exit status, -1 when it did
  // not end.
  int Save(int call);
  QString Path() const { return QDir::toNativeSeparators(dir_.filePath("Quandrel.ini")); }
  QStringList Temporaries() const {
    return QDir(dir_.path()).entryList({QStringLiteral("Quandrel.ini.*")}, QDir::Files);
  }

  QTemporaryDir dir_;
};

void SaveKillTest::Prepare(const QString& start) {
  QDir dir(dir_.path());
  for (const QString& name : dir.entryList({QStringLiteral("Quandrel.ini*")}, QDir::Files)) {
    QVERIFY(dir.remove(name));
  }
  const auto write = [&](const QString& name, const QByteArray& content) {
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
  };
  if (start == QLatin1String("old")) write(QStringLiteral("Quandrel.ini"), kOld);
  if (start == QLatin1String("leftover")) write(kLeftoverName, kLeftover);
}

int SaveKillTest::Save(int call) {
  QProcess save;
  save.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer took;
  took.start();
  if (!HelperStart::Start(save, QStringLiteral(QUANDREL_WIN32SAVE),
                          {Path(), QString::number(call)})) {
    return -1;
  }
  // A status of -1 alone would not tell a save that hung from one that never started or crashed.
  if (!save.waitForFinished(ScaledMs(30000))) {
    qWarning("the save stopped at call %d did not end after %lld ms (%s)", call,
             static_cast<long long>(took.elapsed()), qPrintable(save.errorString()));
    save.kill();
    save.waitForFinished();
    return -1;
  }
  if (save.exitStatus() != QProcess::NormalExit) {
    qWarning("the save stopped at call %d crashed with code %#x after %lld ms", call,
             static_cast<unsigned>(save.exitCode()), static_cast<long long>(took.elapsed()));
    return -1;
  }
  return save.exitCode();
}

void SaveKillTest::stoppedAtEachCallLeavesAWholeFile_data() {
  QTest::addColumn<QString>("start");
  QTest::newRow("over an old file") << "old";
  QTest::newRow("a first save") << "none";
  QTest::newRow("a whole copy left without the file") << "leftover";
}

void SaveKillTest::stoppedAtEachCallLeavesAWholeFile() {
  QFETCH(QString, start);
  QVERIFY(dir_.isValid());
  Prepare(start);
  QCOMPARE(Save(0), 0);
  const std::optional<QByteArray> renewed = ReadFile(Path());
  QVERIFY(renewed.has_value());
  QVERIFY(renewed->contains("Key199=new"));
  QVERIFY2(Temporaries().isEmpty(), qPrintable(Temporaries().join(' ')));
  // What the file held before the save, as a start reads it.
  std::optional<QByteArray> before;
  if (start == QLatin1String("old")) before = kOld;
  if (start == QLatin1String("leftover")) {
    before = kLeftover;
    // The copy's settings were read and kept: the save started from them.
    QVERIFY(renewed->contains("Leftover=1"));
  }

  int call = 1;
  for (; call <= kMostCalls; ++call) {
    Prepare(start);
    const int status = Save(call);
    QVERIFY2(status == 9 || status == 0, qPrintable(QStringLiteral("status %1").arg(status)));
    const std::optional<QByteArray> left = ReadFile(Path());
    const QString where = QStringLiteral("stopped at call %1: ").arg(call);
    if (start == QLatin1String("old")) {
      // The file's name never stops naming a whole file.
      QVERIFY2(left == kOld || left == renewed, qPrintable(where + Show(left)));
    } else {
      QVERIFY2(!left || left == before || left == renewed, qPrintable(where + Show(left)));
    }
    if (start == QLatin1String("leftover") && !left) {
      QCOMPARE(ReadFile(dir_.filePath(kLeftoverName)), kLeftover);
    }
    // The next start reads whole settings, old or new, and takes a whole copy a kill left.
    const std::optional<std::string> read = AtomicFile::Read(Path().toStdString());
    const std::optional<QByteArray> seen =
        read ? std::optional<QByteArray>(QByteArray::fromStdString(*read)) : std::nullopt;
    QVERIFY2(seen == before || seen == renewed,
             qPrintable(where + "the next start read " + Show(seen)));
    if (seen) QCOMPARE(ReadFile(Path()), seen);
    // And its save ends where an undisturbed one does, with nothing left beside the file.
    QCOMPARE(Save(0), 0);
    QVERIFY2(ReadFile(Path()) == renewed,
             qPrintable(where + "the next save wrote " + Show(ReadFile(Path()))));
    QVERIFY2(Temporaries().isEmpty(), qPrintable(where + Temporaries().join(' ')));
    if (status == 0) break;
  }
  QVERIFY2(call <= kMostCalls, "the save was never through");
  qInfo("%s: stopped at each of %d calls", qPrintable(start), call - 1);
}

QTEST_GUILESS_MAIN(SaveKillTest)
#include "SaveKillTest.moc"
