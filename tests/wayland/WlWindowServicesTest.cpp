// The window services on a wlroots desktop, through the main form as the user drives it: real
// toplevels of a separate Wayland-native client (and of an X11 client through XWayland) on a
// headless sway, listed through the foreign toplevel protocol; sway's own IPC is the independent
// witness. The commands are the shared contract's (CommandsContract).
#include <unistd.h>
#include <QApplication>
#include <QFile>

#include <QtTest>
#include <memory>

#include "FormCommands.h"
#include "ModalBoxCatcher.h"
#include "ProtocolLog.h"
#include "ScopeExit.h"
#include "Settled.h"
#include "ShownForm.h"
#include "SwayIpcProxy.h"
#include "SwayProbe.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "WindowHelper.h"
#include "WlWindowHelper.h"
#include "desktops/DesktopChooser.h"
#include "platform/WinApi.h"
#include "platform/linux/PlatformSeams.h"
#include "testhide/TForm1.h"

namespace {

// sway's IPC message type of get_tree.
constexpr std::uint32_t kGetTree = 4;

bool ViewShown(const QString& title) {
  return WaitFor([&] { return SwayProbe::View(title).has_value(); });
}

// The requests that went out on toplevel handles, by name ("activate", "set_minimized"...), but
// the destroy of a handle whose toplevel has closed.
QList<QByteArray> HandleRequests(const QList<ProtocolLog::Message>& messages) {
  QList<QByteArray> names;
  for (const ProtocolLog::Message& message : messages) {
    if (message.sent && message.interface == "zwlr_foreign_toplevel_handle_v1" &&
        message.name != "destroy") {
      names.append(message.name);
    }
  }
  return names;
}

}  // namespace

class WlWindowServicesTest : public QObject {
  Q_OBJECT

 public:
  WlWindowServicesTest(bool selected, const ProtocolLog& log, SwayIpcProxy& ipc)
      : selected_(selected), log_(log), ipc_(ipc) {}

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void windowsAreListedWithTitlesAndOwners_data();
  void windowsAreListedWithTitlesAndOwners();
  void activatedComesFirstThenTheNewest();
  void titleChangeIsSeenAfterARebuild();
  void minimizeAndCloseHideTheWindowInTheScratchpad_data();
  void minimizeAndCloseHideTheWindowInTheScratchpad();
  void showLeavesAWindowInTheScratchpadThere();
  void moveOfAFloatingWindowLandsOnItsFrame_data();
  void moveOfAFloatingWindowLandsOnItsFrame();
  void moveOfATiledWindowShowsTheMoveErrorBox();
  void xwaylandWindowIsListedToo();
  void placementFollowsTheSizeAndKeepsThePosition();
  void ownersComeFromSwaysEventsWithoutAskingForTheTree();
  void toplevelAnnouncedBeforeItsEventGetsItsOwner();
  void ownersComeBackAfterTheIpcConnectionCloses();
  void ownerNameIsReadOncePerProcessAndListing();
  void titleThatIsNoUtf8CostsNoOtherOwner();
  void overlongTitleDropsOnlyTheListsConnection_data();
  void overlongTitleDropsOnlyTheListsConnection();

 private:
  void Rebuild() { shown_.Rebuild(); }
  int RowTitled(const QString& title) const { return shown_.RowTitled(title); }
  void Run(FormCommand command) { FormCommands::Run(*shown_.Form(), command); }
  // The owner column of that row; empty when there is none.
  QString OwnerOf(const QString& title) const;

  bool selected_;
  const ProtocolLog& log_;
  SwayIpcProxy& ipc_;
  std::unique_ptr<WlWindowHelper> helper_;
  ShownForm shown_;
};

void WlWindowServicesTest::initTestCase() {
  QVERIFY2(SwayProbe::Reachable(), "no sway answers on SWAYSOCK");
  QVERIFY2(selected_, "the Wayland backend was not selected");
  QVERIFY2(log_.Started(), "no file for the protocol log");
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void WlWindowServicesTest::init() {
  helper_ = std::make_unique<WlWindowHelper>();
  QVERIFY2(helper_->Started(), helper_->LastAnswer().constData());
  QVERIFY(shown_.Show());
  // Exposed comes with the first configure; the compositor lists the window once it is mapped.
  QVERIFY(ViewShown(SystemTexts::kFormCaption));
}

void WlWindowServicesTest::cleanup() {
  ipc_.HoldEvents(false);
  PlatformSeams::Reset();
  shown_.Close();
  helper_.reset();
}

QString WlWindowServicesTest::OwnerOf(const QString& title) const {
  const int row = RowTitled(title);
  return row >= 0 ? shown_.Form()->StringGrid1->Cells(2, row) : QString();
}

void WlWindowServicesTest::windowsAreListedWithTitlesAndOwners_data() {
  QTest::addColumn<QByteArray>("title");
  QTest::addColumn<QString>("listed");
  QTest::newRow("plain") << QByteArray("Plain window") << QStringLiteral("Plain window");
  const QString accented = QStringLiteral("Fen\u00eatre \u2014 \u7a93");
  QTest::newRow("UTF-8") << accented.toUtf8() << accented;
  QTest::newRow("300 characters cut to 254")
      << QByteArray(300, 'w') << QString(254, QLatin1Char('w'));
  // 253 bytes, then a two-byte character that would end beyond the budget: it is left out whole.
  QTest::newRow("cut on a character boundary")
      << QByteArray(253, 'c') + QStringLiteral("\u00e9tc").toUtf8()
      << QString(253, QLatin1Char('c'));
}

void WlWindowServicesTest::windowsAreListedWithTitlesAndOwners() {
  QFETCH(QByteArray, title);
  QFETCH(QString, listed);
  QVERIFY2(helper_->Create(title) != 0, helper_->LastAnswer().constData());
  QVERIFY(ViewShown(QString::fromUtf8(title)));
  Rebuild();
  const int row = RowTitled(listed);
  QVERIFY2(row >= 0, qPrintable(listed));
  bool number = false;
  QVERIFY(shown_.Form()->StringGrid1->Cells(1, row).toUInt(&number) > 0 && number);
  // The owner comes from sway's process id for the view.
  QCOMPARE(shown_.Form()->StringGrid1->Cells(2, row), QStringLiteral("quandrel-wlhelper"));
  // The program's own window is a toplevel of the desktop like any other.
  QVERIFY(RowTitled(SystemTexts::kFormCaption) >= 0);
}

void WlWindowServicesTest::activatedComesFirstThenTheNewest() {
  for (const char* title : {"Order A", "Order B", "Order C"}) {
    QVERIFY2(helper_->Create(title) != 0, helper_->LastAnswer().constData());
    QVERIFY(ViewShown(QString::fromLatin1(title)));
  }
  QVERIFY(SwayProbe::Run(QStringLiteral("[title=\"^Order B$\"] focus")));
  QVERIFY(WaitFor([] { return SwayProbe::Focused(QStringLiteral("Order B")); }));
  // The compositor announces the activation to the program's own connection, which the rebuild
  // reads up to date.
  Rebuild();
  const int rows = shown_.Form()->StringGrid1->RowCount();
  QVERIFY(rows >= 4);
  QCOMPARE(shown_.Form()->StringGrid1->Cells(0, 0), QStringLiteral("Order B"));
  // Handles are given on first sight, so the newest toplevel has the largest one.
  for (int row = 2; row < rows; ++row) {
    QVERIFY2(shown_.Form()->StringGrid1->Cells(1, row - 1).toUInt() >
                 shown_.Form()->StringGrid1->Cells(1, row).toUInt(),
             qPrintable(QStringLiteral("rows %1 and %2").arg(row - 1).arg(row)));
  }
  QVERIFY(RowTitled(QStringLiteral("Order C")) < RowTitled(QStringLiteral("Order A")));
}

void WlWindowServicesTest::titleChangeIsSeenAfterARebuild() {
  const int window = helper_->Create("Before the change");
  QVERIFY(window != 0);
  QVERIFY(ViewShown(QStringLiteral("Before the change")));
  Rebuild();
  const int before = RowTitled(QStringLiteral("Before the change"));
  QVERIFY(before >= 0);
  const QString handle = shown_.Form()->StringGrid1->Cells(1, before);
  QVERIFY(helper_->Rename(window, "After the change"));
  QVERIFY(ViewShown(QStringLiteral("After the change")));
  // The list is a snapshot until the next rebuild.
  QCOMPARE(RowTitled(QStringLiteral("After the change")), -1);
  Rebuild();
  const int after = RowTitled(QStringLiteral("After the change"));
  QVERIFY(after >= 0);
  QCOMPARE(shown_.Form()->StringGrid1->Cells(1, after), handle);
  QCOMPARE(RowTitled(QStringLiteral("Before the change")), -1);
}

void WlWindowServicesTest::minimizeAndCloseHideTheWindowInTheScratchpad_data() {
  QTest::addColumn<FormCommand>("command");
  QTest::newRow("Minimize") << FormCommand::Minimize;
  QTest::newRow("Close") << FormCommand::Close;
}

// sway has no minimized state: the scratchpad, where "move scratchpad" hides a window, is its
// minimize. The protocol's set_minimized, which sway takes and ignores, is not sent. Close's
// rebuild lists the hidden window and selects the row above, as after a minimize elsewhere.
void WlWindowServicesTest::minimizeAndCloseHideTheWindowInTheScratchpad() {
  QFETCH(FormCommand, command);
  QVERIFY(helper_->Create("Older one") != 0);
  QVERIFY(ViewShown(QStringLiteral("Older one")));
  QVERIFY(helper_->Create("Minimize me") != 0);
  QVERIFY(ViewShown(QStringLiteral("Minimize me")));
  // Another window active, so that the one to hide has a row above it.
  QVERIFY(SwayProbe::Run(QStringLiteral("[title=\"^Older one$\"] focus")));
  QVERIFY(WaitFor([] { return SwayProbe::Focused(QStringLiteral("Older one")); }));
  Rebuild();
  const int row = RowTitled(QStringLiteral("Minimize me"));
  QVERIFY(row >= 1);
  shown_.Form()->StringGrid1->SetRow(row);
  const int rows = shown_.Form()->StringGrid1->RowCount();
  QVERIFY(!SwayProbe::InScratchpad(QStringLiteral("Minimize me")));
  const qint64 beforeCommand = log_.Mark();
  ModalBoxCatcher boxes;
  Run(command);
  QVERIFY(WaitFor([] { return SwayProbe::InScratchpad(QStringLiteral("Minimize me")); }));
  QCOMPARE(HandleRequests(log_.Since(beforeCommand)), QList<QByteArray>{});
  QCOMPARE(boxes.Count(), 0);
  QVERIFY(!SwayProbe::InScratchpad(QStringLiteral("Older one")));
  if (command == FormCommand::Close) {
    QCOMPARE(shown_.Form()->StringGrid1->RowCount(), rows);
    QCOMPARE(RowTitled(QStringLiteral("Minimize me")), row);
    QCOMPARE(shown_.Form()->StringGrid1->Row(), row - 1);
  } else {
    QCOMPARE(shown_.Form()->StringGrid1->Row(), row);
  }
  Rebuild();
  QVERIFY(RowTitled(QStringLiteral("Minimize me")) >= 0);
}

// Show leaves a window in the scratchpad there, as it leaves a minimized window minimized
// elsewhere: sway would bring it out on the protocol's activate.
void WlWindowServicesTest::showLeavesAWindowInTheScratchpadThere() {
  QVERIFY(helper_->Create("Stay hidden") != 0);
  QVERIFY(ViewShown(QStringLiteral("Stay hidden")));
  QVERIFY(SwayProbe::Run(QStringLiteral("[title=\"^Stay hidden$\"] move scratchpad")));
  QVERIFY(WaitFor([] { return SwayProbe::InScratchpad(QStringLiteral("Stay hidden")); }));
  Rebuild();
  const int row = RowTitled(QStringLiteral("Stay hidden"));
  QVERIFY(row >= 0);
  shown_.Form()->StringGrid1->SetRow(row);
  const qint64 beforeCommand = log_.Mark();
  ModalBoxCatcher boxes;
  SetLastError(ERROR_SUCCESS);
  Run(FormCommand::Show);
  QCOMPARE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  QCOMPARE(boxes.Count(), 0);
  // The command's requests have all gone out when it returns.
  QCOMPARE(HandleRequests(log_.Since(beforeCommand)), QList<QByteArray>{});
  QVERIFY(SwayProbe::InScratchpad(QStringLiteral("Stay hidden")));
}

void WlWindowServicesTest::moveOfAFloatingWindowLandsOnItsFrame_data() {
  QTest::addColumn<QPoint>("place");
  QTest::newRow("the fields' start") << QPoint(10, 20);
  QTest::newRow("the screen's corner") << QPoint(0, 0);
  QTest::newRow("odd") << QPoint(313, 177);
  QTest::newRow("partly off the screen") << QPoint(-40, 500);
}

// The frame's top-left, title bar and borders included, lands where the fields say, the size
// kept: sway's "rect" leaves the title bar out, whose height "deco_rect" tells.
void WlWindowServicesTest::moveOfAFloatingWindowLandsOnItsFrame() {
  QFETCH(QPoint, place);
  QVERIFY(helper_->Create("Move me") != 0);
  QVERIFY(ViewShown(QStringLiteral("Move me")));
  const auto frame = [] {
    const std::optional<QJsonObject> view = SwayProbe::View(QStringLiteral("Move me"));
    if (!view) return QRect();
    const QJsonObject rect = view->value(QStringLiteral("rect")).toObject();
    const int bar =
        view->value(QStringLiteral("deco_rect")).toObject().value(QStringLiteral("height")).toInt();
    return QRect(rect.value(QStringLiteral("x")).toInt(),
                 rect.value(QStringLiteral("y")).toInt() - bar,
                 rect.value(QStringLiteral("width")).toInt(),
                 rect.value(QStringLiteral("height")).toInt() + bar);
  };
  const std::optional<QRect> before = Settled<QRect>(frame, [] { return SwayProbe::Reachable(); });
  QVERIFY2(before.has_value(), "the view did not come to rest");
  QVERIFY(before->topLeft() != place);
  QCOMPARE(SwayProbe::View(QStringLiteral("Move me"))->value(QStringLiteral("type")).toString(),
           QStringLiteral("floating_con"));
  Rebuild();
  const int row = RowTitled(QStringLiteral("Move me"));
  QVERIFY(row >= 0);
  shown_.Form()->StringGrid1->SetRow(row);
  ModalBoxCatcher boxes;
  FormCommands::Run(*shown_.Form(), FormCommand::Move, place);
  QVERIFY2(WaitFor([&] { return frame().topLeft() == place; }),
           qPrintable(QStringLiteral("frame at %1,%2").arg(frame().x()).arg(frame().y())));
  QCOMPARE(frame().size(), before->size());
  QCOMPARE(boxes.Count(), 0);
}

// A tiled window's place is its tile's: Move shows the move error box and says why on stderr.
void WlWindowServicesTest::moveOfATiledWindowShowsTheMoveErrorBox() {
  QVERIFY(helper_->Create("Stay where you are") != 0);
  QVERIFY(ViewShown(QStringLiteral("Stay where you are")));
  QVERIFY(SwayProbe::Run(QStringLiteral("[title=\"^Stay where you are$\"] floating disable")));
  QVERIFY(WaitFor([] {
    const std::optional<QJsonObject> view = SwayProbe::View(QStringLiteral("Stay where you are"));
    return view && view->value(QStringLiteral("type")).toString() == QStringLiteral("con");
  }));
  Rebuild();
  const int row = RowTitled(QStringLiteral("Stay where you are"));
  QVERIFY(row >= 0);
  shown_.Form()->StringGrid1->SetRow(row);
  const auto frame = [] { return SwayProbe::Frame(QStringLiteral("Stay where you are")); };
  const std::optional<QRect> before = Settled<QRect>(frame, [] { return SwayProbe::Reachable(); });
  QVERIFY2(before.has_value(), "the view did not come to rest");
  const qint64 mark = log_.Mark();
  ModalBoxCatcher boxes;
  Run(FormCommand::Move);
  QVERIFY(boxes.WaitForBoxes(1));
  QCOMPARE(boxes.Texts(), QStringList{SystemTexts::kMoveMessage});
  QCOMPARE(boxes.Captions(), QStringList{QStringLiteral("Error")});
  QCOMPARE(shown_.Form()->Xpos->text(), QStringLiteral("10"));
  QCOMPARE(shown_.Form()->YPos->text(), QStringLiteral("20"));
  const QByteArray said = log_.OtherLinesSince(mark);
  QVERIFY2(said.contains("sway moves only floating windows, and this one is tiled"),
           said.constData());
  // Nothing moved the window.
  QCOMPARE(frame(), before);
}

void WlWindowServicesTest::xwaylandWindowIsListedToo() {
  const QByteArray display = qgetenv("QUANDREL_XWAYLAND_DISPLAY");
  if (display.isEmpty()) QSKIP("the test compositor runs no XWayland");
  WindowHelper x11(display);
  QVERIFY2(x11.Started(), x11.LastAnswer().constData());
  QVERIFY(helper_->Create("Native neighbour") != 0);
  QVERIFY(x11.CreateTitled("Through XWayland") != 0);
  QVERIFY(ViewShown(QStringLiteral("Through XWayland")));
  QCOMPARE(SwayProbe::View(QStringLiteral("Through XWayland"))->value(QStringLiteral("shell")),
           QStringLiteral("xwayland"));
  QVERIFY(ViewShown(QStringLiteral("Native neighbour")));
  Rebuild();
  const int row = RowTitled(QStringLiteral("Through XWayland"));
  QVERIFY(row >= 0);
  QCOMPARE(shown_.Form()->StringGrid1->Cells(2, row), QStringLiteral("quandrel-winhelper"));
  QVERIFY(RowTitled(QStringLiteral("Native neighbour")) >= 0);
}

// The program resizes its own window here, so that the size it saves is known without waiting
// for a compositor's resize to reach the toolkit.
void WlWindowServicesTest::placementFollowsTheSizeAndKeepsThePosition() {
  shown_.CloseForm();
  const QString path = shown_.ConfigPath() + QStringLiteral("/Quandrel.ini");
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Window Position]\nShowCmd=1\nNormPos=50,60,650,460\n");
  }
  QVERIFY(shown_.ShowAgain());
  QCOMPARE(shown_.Form()->size(), QSize(600, 400));
  shown_.Form()->resize(700, 450);
  QCOMPARE(shown_.Form()->size(), QSize(700, 450));
  shown_.CloseForm();  // the close saves
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  QVERIFY2(saved.contains("\nShowCmd=1\n"), saved.constData());
  QVERIFY2(saved.contains("\nNormPos=50,60,750,510\n"), saved.constData());
}

// A rebuild after the first learns the owners from sway's events: sway is not asked for its tree.
void WlWindowServicesTest::ownersComeFromSwaysEventsWithoutAskingForTheTree() {
  const QStringList titles{QStringLiteral("Owned A"), QStringLiteral("Owned B"),
                           QStringLiteral("Owned C")};
  for (const QString& title : titles) {
    QVERIFY2(helper_->Create(title.toUtf8()) != 0, helper_->LastAnswer().constData());
    QVERIFY(ViewShown(title));
  }
  // The events of the new views may still be on their way to the first rebuild.
  Rebuild();
  const int asked = ipc_.Requests(kGetTree);
  for (int rebuild = 0; rebuild < 3; ++rebuild) {
    Rebuild();
    for (const QString& title : titles) {
      QCOMPARE(OwnerOf(title), QStringLiteral("quandrel-wlhelper"));
    }
  }
  QCOMPARE(ipc_.Requests(kGetTree) - asked, 0);
}

// The compositor announces the toplevel while sway's "new" event is held back: the rebuild asks
// for the tree once, and the next one knows the view from that tree.
void WlWindowServicesTest::toplevelAnnouncedBeforeItsEventGetsItsOwner() {
  Rebuild();
  ipc_.HoldEvents(true);
  const ScopeExit release([this] { ipc_.HoldEvents(false); });
  QVERIFY2(helper_->Create("Ahead of its event") != 0, helper_->LastAnswer().constData());
  QVERIFY(ViewShown(QStringLiteral("Ahead of its event")));
  const int asked = ipc_.Requests(kGetTree);
  Rebuild();
  QCOMPARE(OwnerOf(QStringLiteral("Ahead of its event")), QStringLiteral("quandrel-wlhelper"));
  QCOMPARE(ipc_.Requests(kGetTree) - asked, 1);
  Rebuild();
  QCOMPARE(OwnerOf(QStringLiteral("Ahead of its event")), QStringLiteral("quandrel-wlhelper"));
  QCOMPARE(ipc_.Requests(kGetTree) - asked, 1);
}

// sway closes the events' connection: the program goes on, and the next rebuild connects again.
void WlWindowServicesTest::ownersComeBackAfterTheIpcConnectionCloses() {
  QVERIFY(helper_->Create("Across the close") != 0);
  QVERIFY(ViewShown(QStringLiteral("Across the close")));
  Rebuild();
  QCOMPARE(OwnerOf(QStringLiteral("Across the close")), QStringLiteral("quandrel-wlhelper"));
  ipc_.CloseAll();
  QVERIFY(WaitFor([this] { return ipc_.Open() == 0; }));
  for (int rebuild = 0; rebuild < 2; ++rebuild) {
    Rebuild();
    QCOMPARE(OwnerOf(QStringLiteral("Across the close")), QStringLiteral("quandrel-wlhelper"));
  }
  QVERIFY(ipc_.Open() >= 1);
}

// Several windows of one process cost one read of its name per rebuild.
void WlWindowServicesTest::ownerNameIsReadOncePerProcessAndListing() {
  for (const char* title : {"Named 1", "Named 2", "Named 3"}) {
    QVERIFY(helper_->Create(title) != 0);
    QVERIFY(ViewShown(QString::fromLatin1(title)));
  }
  Rebuild();
  QList<DWORD> reads;
  PlatformSeams::Get().processNameRead = [&reads](DWORD pid) { reads.append(pid); };
  for (int rebuild = 1; rebuild <= 2; ++rebuild) {
    Rebuild();
    QCOMPARE(OwnerOf(QStringLiteral("Named 3")), QStringLiteral("quandrel-wlhelper"));
    QCOMPARE(reads.count(static_cast<DWORD>(helper_->Pid())), rebuild);
    QCOMPARE(reads.count(static_cast<DWORD>(::getpid())), rebuild);
  }
}

// sway passes a title on in its IPC answers as the client set it; one that is no UTF-8 made the
// whole answer unreadable, and every row lost its owner. Through XWayland, whose windows' titles
// sway takes as their bytes.
void WlWindowServicesTest::titleThatIsNoUtf8CostsNoOtherOwner() {
  const QByteArray display = qgetenv("QUANDREL_XWAYLAND_DISPLAY");
  if (display.isEmpty()) QSKIP("the test compositor runs no XWayland");
  WindowHelper x11(display);
  QVERIFY2(x11.Started(), x11.LastAnswer().constData());
  QVERIFY2(helper_->Create("Beside the broken title") != 0, helper_->LastAnswer().constData());
  QVERIFY(ViewShown(QStringLiteral("Beside the broken title")));
  const QByteArray broken = "Broken \xFF\xC3( title";
  const QString shown = QString::fromUtf8(broken);
  QVERIFY2(x11.CreateTitled(broken) != 0, x11.LastAnswer().constData());
  QVERIFY(WaitFor([&] {
    Rebuild();
    return RowTitled(shown) >= 0;
  }));
  // The views as a new connection's tree tells them, then as sway's events keep them.
  ipc_.CloseAll();
  QVERIFY(WaitFor([this] { return ipc_.Open() == 0; }));
  for (int rebuild = 0; rebuild < 2; ++rebuild) {
    Rebuild();
    QCOMPARE(OwnerOf(QStringLiteral("Beside the broken title")),
             QStringLiteral("quandrel-wlhelper"));
    // Mended alike on both sides, the broken title still finds its own view.
    QCOMPARE(OwnerOf(shown), QStringLiteral("quandrel-winhelper"));
  }
}

void WlWindowServicesTest::overlongTitleDropsOnlyTheListsConnection_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<bool>("dropped");
  // With the 8-byte header, the 4-byte length and the zero, padded, 4083 bytes fill 4096.
  QTest::newRow("4083 bytes fit a message") << 4083 << false;
  QTest::newRow("4084 bytes do not") << 4084 << true;
  QTest::newRow("5000 bytes") << 5000 << true;
}

// A title longer than one Wayland message carries makes sway drop the window list's connection
// (libwayland cannot send the event and ends the client), while sway and the toolkit's own
// connection go on. The program says so, not that the compositor has gone, stays, lists every
// window through sway's IPC meanwhile, and through the protocol again once the title is short.
void WlWindowServicesTest::overlongTitleDropsOnlyTheListsConnection() {
  QFETCH(int, length);
  QFETCH(bool, dropped);
  const QByteArray display = qgetenv("QUANDREL_XWAYLAND_DISPLAY");
  if (display.isEmpty()) QSKIP("the test compositor runs no XWayland");
  WindowHelper x11(display);
  QVERIFY2(x11.Started(), x11.LastAnswer().constData());
  QVERIFY(helper_->Create("Beside the long title") != 0);
  QVERIFY(ViewShown(QStringLiteral("Beside the long title")));
  Rebuild();
  QVERIFY(RowTitled(QStringLiteral("Beside the long title")) >= 0);
  // The program's messages go to stderr, which the protocol log holds in this test.
  const qint64 mark = log_.Mark();
  const auto said = [this, mark] { return log_.OtherLinesSince(mark); };
  const QByteArray title(length, 'L');
  const quint32 window = x11.CreateTitled(title);
  QVERIFY2(window != 0, x11.LastAnswer().constData());
  QVERIFY(ViewShown(QString::fromLatin1(title)));
  Rebuild();
  if (!dropped) {
    // The round trip of the rebuild is where sway drops a client it could not send to.
    QVERIFY2(!said().contains("dropped"), said().constData());
    QCOMPARE(OwnerOf(QString(254, QLatin1Char('L'))), QStringLiteral("quandrel-winhelper"));
    return;
  }
  // The loop runs on, its notifiers included, which ended the program here before.
  QVERIFY2(WaitFor([&said] { return said().contains("dropped the window list's connection"); }),
           said().constData());
  const QByteArray text = said();
  QVERIFY2(text.contains("title of a window of process " + QByteArray::number(x11.Pid()) + " is " +
                         QByteArray::number(length) + " bytes long"),
           text.constData());
  QVERIFY2(!text.contains("compositor has gone"), text.constData());
  QVERIFY(SwayProbe::Reachable());
  // Meanwhile sway's IPC lists every window, that one too, with their owners.
  const QString cut(254, QLatin1Char('L'));
  QVERIFY(WaitFor([&] {
    Rebuild();
    return RowTitled(cut) >= 0;
  }));
  QCOMPARE(OwnerOf(cut), QStringLiteral("quandrel-winhelper"));
  QCOMPARE(OwnerOf(QStringLiteral("Beside the long title")), QStringLiteral("quandrel-wlhelper"));
  QVERIFY(RowTitled(QStringLiteral("Window Manager")) >= 0);
  // And the commands act on them through it.
  shown_.Form()->StringGrid1->SetRow(RowTitled(QStringLiteral("Beside the long title")));
  QVERIFY(!SwayProbe::Focused(QStringLiteral("Beside the long title")));
  ModalBoxCatcher boxes;
  Run(FormCommand::Show);
  QVERIFY(WaitFor([] { return SwayProbe::Focused(QStringLiteral("Beside the long title")); }));
  QCOMPARE(boxes.Count(), 0);
  QVERIFY(x11.Rename(window, "Short again"));
  QVERIFY(ViewShown(QStringLiteral("Short again")));
  Rebuild();
  QCOMPARE(OwnerOf(QStringLiteral("Short again")), QStringLiteral("quandrel-winhelper"));
  QCOMPARE(OwnerOf(QStringLiteral("Beside the long title")), QStringLiteral("quandrel-wlhelper"));
  QVERIFY2(said().contains("works again"), said().constData());
}

int main(int argc, char** argv) {
  // Every IPC connection, the program's and the witness's, goes through the proxy.
  SwayIpcProxy ipc;
  if (!ipc.Ready()) {
    std::fputs("the IPC proxy did not start\n", stderr);
    return 1;
  }
  qputenv("SWAYSOCK", ipc.Path().toLocal8Bit());
  // Before the first connection, which the backend's is.
  ProtocolLog log;
  // As the program does at start-up: the backend is chosen before the application exists.
  const bool selected = DesktopChooser::Choose().desktop == "wlroots";
  QApplication application(argc, argv);
  log.ConnectionsMade();
  WlWindowServicesTest test(selected, log, ipc);
  return QTest::qExec(&test, argc, argv);
}

#include "WlWindowServicesTest.moc"
