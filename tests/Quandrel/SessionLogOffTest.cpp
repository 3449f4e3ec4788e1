// The log-off through a real X session manager: xsm runs the session on a private display, the
// program joins it from its environment, and xsm's shutdown, as a user asks for it from its
// window, asks every client to save its data and then to end. A second client of the session
// (tests/support/smhold) holds the log-off meanwhile, so that the file is read while the log-off
// is still pending, and then lets it go ahead or calls it off.
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>
#include <vector>

#include "ChildProcess.h"
#include "PlacementText.h"
#include "PrivateDisplay.h"
#include "QuandrelProcess.h"
#include "Wait.h"
#include "XClient.h"

namespace {

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every save replaces the file by a new one, so the same inode means nothing was written since.
ino_t Inode(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

QString Value(const QByteArray& content, const QString& key) {
  for (const QByteArray& line : content.split('\n')) {
    const QString text = QString::fromUtf8(line);
    if (text.startsWith(key + u'=')) {
      return text.mid(key.size() + 1);
    }
  }
  return QStringLiteral("<missing>");
}

const QRect kDesigned(190, 121, 595, 359);

// xsm on the display, with a home of its own: no saved session there, so it starts the default
// one its startup file names, whose one client writes down the address the session's clients are
// given. Ended by the test, or killed with it.
class SessionManager {
 public:
  explicit SessionManager(const QString& display) {
    if (!home_.isValid()) {
      error_ = QStringLiteral("no home directory for xsm");
      return;
    }
    addressFile_ = home_.filePath(QStringLiteral("address"));
    QFile startup(home_.filePath(QStringLiteral(".xsmstartup")));
    if (!startup.open(QIODevice::WriteOnly) ||
        startup.write(QStringLiteral("sh -c \"echo \\$SESSION_MANAGER > %1\"\n")
                          .arg(addressFile_)
                          .toLocal8Bit()) < 0) {
      error_ = QStringLiteral("cannot write xsm's startup file");
      return;
    }
    startup.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("ICEAUTHORITY"), Authority());
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    TieToTest(process_);
    process_.start(QStringLiteral("xsm"), {});
    if (!process_.waitForStarted(DeadlineMs())) {
      error_ = QStringLiteral("xsm did not start: ") + process_.errorString();
      return;
    }
    if (!WaitFor([&] { return !Address().isEmpty() || process_.state() != QProcess::Running; })) {
      error_ = QStringLiteral("xsm started no client of its session");
      return;
    }
    if (Address().isEmpty()) {
      error_ = QStringLiteral("xsm ended: ") + QString::fromLocal8Bit(process_.readAll());
    }
  }
  // Ended as a session ends (SIGTERM: a shutdown of whatever clients are left), so that xsm
  // takes its socket in /tmp/.ICE-unix away; killed only when it does not end.
  ~SessionManager() {
    if (process_.state() == QProcess::NotRunning) {
      return;
    }
    process_.terminate();
    if (!process_.waitForFinished(DeadlineMs())) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;

  // Empty when xsm runs its session; what went wrong otherwise.
  const QString& Error() const { return error_; }
  // The address a client of the session connects to (SESSION_MANAGER).
  QByteArray Address() const { return ReadFile(addressFile_).trimmed(); }
  // The ICE authority file xsm keeps its clients' keys in.
  QString Authority() const { return home_.filePath(QStringLiteral("ICEauthority")); }

  // Whether xsm has ended, as it does once every client has.
  bool Ended(int timeoutMs) {
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
  }
  QByteArray Output() { return process_.readAll(); }

 private:
  QTemporaryDir home_;
  QString addressFile_;
  QProcess process_;
  QString error_;
};

// The session's other client, which holds the log-off (QUANDREL_SMHOLD).
class Holder {
 public:
  explicit Holder(const SessionManager& session) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SESSION_MANAGER"),
                       QString::fromLocal8Bit(session.Address()));
    environment.insert(QStringLiteral("ICEAUTHORITY"), session.Authority());
    process_.setProcessEnvironment(environment);
    TieToTest(process_);
    process_.start(QStringLiteral(QUANDREL_SMHOLD), {});
  }
  ~Holder() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(DeadlineMs())) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  // Waits for the line ("joined", "asked", "cancelled"); false when it did not come.
  bool Said(const QByteArray& line) {
    return WaitFor([&] {
      process_.waitForReadyRead(10);
      said_ += process_.readAllStandardOutput();
      return said_.split('\n').contains(line);
    });
  }
  void Answer(const QByteArray& line) {
    process_.write(line + '\n');
    process_.waitForBytesWritten(DeadlineMs());
  }
  QByteArray Output() { return said_ + process_.readAllStandardError(); }

 private:
  QProcess process_;
  QByteArray said_;
};

// The managed windows whose WM_NAME is name: xsm's toolkit sets no _NET_WM_NAME.
std::vector<quint32> ClientsNamed(XClient& x, const QByteArray& name) {
  std::vector<quint32> found;
  for (quint32 window : x.Values32(x.Root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
    if (x.Bytes(window, "WM_NAME", XCB_ATOM_STRING, 64) == name) {
      found.push_back(window);
    }
  }
  return found;
}

// The client id a session manager gave the program, as the program announces it on its client
// leader window (SM_CLIENT_ID); empty while it has none.
QByteArray SessionClientId(XClient& x, quint32 window) {
  const std::vector<std::uint32_t> leader =
      x.Values32(window, "WM_CLIENT_LEADER", XCB_ATOM_WINDOW, 1);
  if (leader.empty()) {
    return {};
  }
  return x.Bytes(leader.front(), "SM_CLIENT_ID", XCB_ATOM_STRING);
}

// The variables the program is started with, for as long as the object lives.
class Environment {
 public:
  Environment(const char* name, const QByteArray& value) : name_(name) { qputenv(name_, value); }
  ~Environment() { qunsetenv(name_); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const char* name_;
};

}  // namespace

class SessionLogOffTest : public QObject {
  Q_OBJECT

 private slots:
  void logOffSavesAtTheQuery_data();
  void logOffSavesAtTheQuery();
};

void SessionLogOffTest::logOffSavesAtTheQuery_data() {
  QTest::addColumn<bool>("goesAhead");
  QTest::newRow("log-off goes ahead") << true;
  QTest::newRow("log-off called off, then E&xit") << false;
}

void SessionLogOffTest::logOffSavesAtTheQuery() {
  QFETCH(bool, goesAhead);
  PrivateDisplay display(QSize(1024, 768));
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  SessionManager session(display.Name());
  QVERIFY2(session.Error().isEmpty(), qPrintable(session.Error()));
  Holder holder(session);
  QVERIFY2(holder.Said("joined"), holder.Output().constData());
  XClient x(display.Name().toLocal8Bit().constData());
  QVERIFY(x.Connected());
  QTemporaryDir config;
  QVERIFY(config.isValid());
  const QString ini = config.filePath(QStringLiteral("Quandrel.ini"));

  const QRect moved(260, 150, 640, 400);
  std::unique_ptr<QuandrelProcess> program;
  {
    const Environment address("SESSION_MANAGER", session.Address());
    const Environment authority("ICEAUTHORITY", session.Authority().toLocal8Bit());
    program = std::make_unique<QuandrelProcess>(display, config.path());
    QVERIFY2(program->Start() != 0, program->Output().constData());
  }
  QVERIFY2(WaitFor([&] { return !SessionClientId(x, program->Window()).isEmpty(); }),
           "the program did not join the session");
  // The user moves the window once it is up (where it was designed, no settings file being
  // there) and then logs off; nothing is written before the log-off.
  QVERIFY2(WaitFor([&] { return display.OuterRect(program->Window()) == kDesigned; }),
           qPrintable(Describe(display.OuterRect(program->Window()))));
  QVERIFY(display.RequestOuterRect(program->Window(), moved));
  QVERIFY2(WaitFor([&] { return display.OuterRect(program->Window()) == moved; }),
           qPrintable(Describe(display.OuterRect(program->Window()))));
  QVERIFY(!QFile::exists(ini));

  // The log-off from xsm's own window: closing it asks for a shutdown, whose dialog wants a name
  // for the session and saves with the type desktops log off with (local and global data).
  std::vector<quint32> windows;
  QVERIFY(WaitFor([&] { return !(windows = ClientsNamed(x, "xsm: Default")).empty(); }));
  QVERIFY(display.RequestClose(windows.front()));
  std::vector<quint32> dialogs;
  QVERIFY2(WaitFor([&] { return !(dialogs = ClientsNamed(x, "Shutdown")).empty(); }),
           "xsm showed no shutdown dialog");
  const QString dialog = QString::number(dialogs.front());
  QCOMPARE(display.Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog}),
           0);
  QCOMPARE(display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}), 0);
  QCOMPARE(display.Xdotool({QStringLiteral("type"), QStringLiteral("logoff")}), 0);
  QCOMPARE(display.Xdotool({QStringLiteral("key"), QStringLiteral("Return")}), 0);
  QVERIFY2(holder.Said("asked"), holder.Output().constData());

  // While the log-off is held the program has saved: at the query, as a close request saves.
  QVERIFY2(WaitFor([&] { return QFile::exists(ini); }), "nothing was written at the log-off query");
  QCOMPARE(program->ExitCode(), -1);
  const QByteArray atQuery = ReadFile(ini);
  const ino_t writtenAtQuery = Inode(ini);
  QCOMPARE(Value(atQuery, QStringLiteral("Visible")), QStringLiteral("0"));
  QCOMPARE(Value(atQuery, QStringLiteral("ShowCmd")), QStringLiteral("1"));
  QCOMPARE(Value(atQuery, QStringLiteral("NormPos")), NormPos(moved));
  QCOMPARE(Value(atQuery, QStringLiteral("NormPos(1024x768)")), NormPos(moved));

  if (goesAhead) {
    holder.Answer("ok");
  } else {
    holder.Answer("cancel");
    QVERIFY2(holder.Said("cancelled"), holder.Output().constData());
    // The program runs on; moved again and ended with E&xit, it writes nothing more.
    const QRect later(100, 90, 700, 450);
    QVERIFY(display.RequestOuterRect(program->Window(), later));
    QVERIFY2(WaitFor([&] { return display.OuterRect(program->Window()) == later; }),
             qPrintable(Describe(display.OuterRect(program->Window()))));
    QVERIFY(program->Exit());
  }
  int boxes = -1;
  const int status = program->Finish(&boxes);
  QVERIFY2(status == 0, qPrintable(QStringLiteral("the program ended with %1: %2")
                                       .arg(program->Ending(), program->Output())));
  QCOMPARE(boxes, 0);
  if (goesAhead) {
    QVERIFY2(session.Ended(DeadlineMs()), session.Output().constData());
  }
  // Not written again as the window went (that save would say "Visible" 1), nor after the
  // log-off was called off.
  QCOMPARE(ReadFile(ini), atQuery);
  QVERIFY2(Inode(ini) == writtenAtQuery, "the file was written again after the log-off query");
}

QTEST_GUILESS_MAIN(SessionLogOffTest)
#include "SessionLogOffTest.moc"
