// EnumWindows keeps what it learnt of the frames and of the unframed windows from one listing to
// the next. Each row lists the desktop, changes its structure the way a row names, and checks that
// the next listings are what a listing that knows nothing beforehand finds on the same desktop, and
// what the change must give. A kept answer that missed its change stays wrong at every listing,
// so the wait for the two to agree fails on it.
//
// The titles of the windows the search for clients looks at are kept from one listing to the next
// as well: a row changes such a title and checks that the very next listing shows the new one.
//
// The test runs on a display of its own, where it can restart the window manager.

#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/WinApi.h"
#include "platform/linux/PlatformSeams.h"
#include "platform/x11/DestroyWatch.h"
#include "platform/x11/TopLevelCache.h"
#include "platform/x11/WindowEnumerator.h"
#include "platform/x11/XConnection.h"
#include "support/PrivateDisplay.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XClient.h"
#include "support/XProbe.h"

namespace {

BOOL CALLBACK_Collect(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

std::vector<HWND> ListWindows() {
  std::vector<HWND> windows;
  EnumWindows(&CALLBACK_Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool Listed(const std::vector<HWND>& list, xcb_window_t window) {
  return std::find(list.begin(), list.end(), window) != list.end();
}

// The title one listing gives a window, read inside the listing's callback as the form does;
// "(not listed)" when the listing leaves it out.
struct TitleProbe {
  HWND window;
  QByteArray title = "(not listed)";
};

BOOL CALLBACK_Title(HWND window, LPARAM param) {
  auto* probe = reinterpret_cast<TitleProbe*>(param);
  if (window == probe->window && IsWindow(window) != FALSE) {
    char buffer[255] = {};
    const int length = GetWindowTextA(window, buffer, static_cast<int>(sizeof buffer));
    probe->title = QByteArray(buffer, length);
  }
  return TRUE;
}

QByteArray ListedTitle(HWND window) {
  TitleProbe probe{window};
  EnumWindows(&CALLBACK_Title, reinterpret_cast<LPARAM>(&probe));
  return probe.title;
}

}  // namespace

class EnumWindowsChangesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void listStaysRightAcrossChanges_data();
  void listStaysRightAcrossChanges();
  void titlesOfUnframedWindowsFollowChanges_data();
  void titlesOfUnframedWindowsFollowChanges();

 private:
  // What a listing that has kept nothing from before finds: the same enumeration, on a
  // connection, watch and answers of its own.
  std::vector<HWND> FreshListing();
  // The program's listing agrees with a fresh one, twice in a row (a manager may still be
  // settling); a message of both otherwise.
  bool AgreesWithFresh(QByteArray* message);
  // A window of the test's own connection, a root child unless parent is given.
  xcb_window_t MakeWindow(xcb_window_t parent, bool overrideRedirect, bool map);
  void SetWmState(xcb_window_t window);
  // Sets a text property (empty bytes delete it) and waits until the server has it.
  void SetText(xcb_window_t window, const char* property, const char* type, const QByteArray& text);

  std::unique_ptr<PrivateDisplay> display_;
  std::unique_ptr<XProbe> probe_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<WindowHelper> helper_;
  std::vector<xcb_window_t> made_;  // by MakeWindow, destroyed after each row
};

void EnumWindowsChangesTest::initTestCase() {
  display_ = std::make_unique<PrivateDisplay>(QSize(1024, 768));
  QVERIFY2(display_->Ready(), qPrintable(display_->Error()));
  // Before the first service call: the services' connection is opened once, on $DISPLAY.
  qputenv("DISPLAY", display_->Name().toLocal8Bit());
  probe_ = std::make_unique<XProbe>();
  x_ = std::make_unique<XClient>(display_->Name().toLocal8Bit().constData());
  QVERIFY(probe_->Connected() && x_->Connected());
}

void EnumWindowsChangesTest::cleanupTestCase() {
  x_.reset();
  probe_.reset();
  display_.reset();
}

void EnumWindowsChangesTest::init() {
  helper_ = std::make_unique<WindowHelper>(display_->Name().toLocal8Bit());
  QVERIFY2(helper_->Started(), helper_->LastAnswer().constData());
}

void EnumWindowsChangesTest::cleanup() {
  PlatformSeams::Reset();
  helper_.reset();
  // Children first: a destroyed parent has taken them along.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    if (probe_->Exists(*it)) xcb_destroy_window(x_->Get(), *it);
  }
  made_.clear();
  x_->Sync();
}

std::vector<HWND> EnumWindowsChangesTest::FreshListing() {
  const std::unique_ptr<XConnection> x = XConnection::Open();
  if (x == nullptr) return {};
  DestroyWatch watch(*x);
  TopLevelCache nothingKept(*x, watch);
  const std::vector<xcb_window_t> windows = WindowEnumerator::TopLevels(*x, nothingKept);
  // As EnumWindows does, without the windows found gone meanwhile.
  std::vector<HWND> existing;
  for (xcb_window_t window : windows) {
    if (probe_->Exists(window)) existing.push_back(window);
  }
  return existing;
}

bool EnumWindowsChangesTest::AgreesWithFresh(QByteArray* message) {
  int agreed = 0;
  std::vector<HWND> listed;
  std::vector<HWND> fresh;
  const bool settled = WaitFor([&] {
    listed = ListWindows();
    fresh = FreshListing();
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [&](HWND window) { return !probe_->Exists(window); }),
                 listed.end());
    agreed = listed == fresh ? agreed + 1 : 0;
    return agreed >= 2;
  });
  if (!settled) {
    *message = "listed:";
    for (HWND window : listed) *message += ' ' + QByteArray::number(window);
    *message += "; a fresh listing:";
    for (HWND window : fresh) *message += ' ' + QByteArray::number(window);
  }
  return settled;
}

xcb_window_t EnumWindowsChangesTest::MakeWindow(xcb_window_t parent, bool overrideRedirect,
                                                bool map) {
  xcb_connection_t* c = x_->Get();
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {overrideRedirect ? 1u : 0u};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent == 0 ? x_->Root() : parent, 10, 10, 200,
                    100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_OVERRIDE_REDIRECT, values);
  if (map) xcb_map_window(c, window);
  made_.push_back(window);
  return x_->Sync() ? window : xcb_window_t{XCB_WINDOW_NONE};
}

void EnumWindowsChangesTest::SetWmState(xcb_window_t window) {
  const std::uint32_t state[] = {1, XCB_WINDOW_NONE};  // NormalState, no icon window
  const xcb_atom_t wmState = x_->Atom("WM_STATE");
  xcb_change_property(x_->Get(), XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, state);
  x_->Sync();
}

void EnumWindowsChangesTest::SetText(xcb_window_t window, const char* property, const char* type,
                                     const QByteArray& text) {
  if (text.isEmpty()) {
    xcb_delete_property(x_->Get(), window, x_->Atom(property));
  } else {
    xcb_change_property(x_->Get(), XCB_PROP_MODE_REPLACE, window, x_->Atom(property),
                        x_->Atom(type), 8, static_cast<std::uint32_t>(text.size()),
                        text.constData());
  }
  x_->Sync();
}

void EnumWindowsChangesTest::listStaysRightAcrossChanges_data() {
  QTest::addColumn<QByteArray>("change");
  QTest::newRow("a managed window reparented into another top-level") << QByteArray("reparent");
  QTest::newRow("a managed window withdrawn") << QByteArray("withdraw");
  QTest::newRow("a managed window minimized (its frame unmapped)") << QByteArray("minimize");
  QTest::newRow("a managed window destroyed") << QByteArray("destroy");
  QTest::newRow("every window reframed by a new manager") << QByteArray("restart");
  QTest::newRow("WM_STATE set later inside an unframed window") << QByteArray("wm-state-later");
  QTest::newRow("WM_STATE taken from an unframed window") << QByteArray("wm-state-removed");
  QTest::newRow("a client made later inside an unframed window") << QByteArray("child-later");
  QTest::newRow("a client moved from an unframed window into another") << QByteArray("child-moved");
  QTest::newRow("a client destroyed inside an unframed window") << QByteArray("child-destroyed");
  // A listed client whose frame stays while the client goes into another: a manager's list names
  // such a client only for as long as it takes the manager to see it go, so the test writes the
  // list itself.
  QTest::newRow("a listed client moved into another frame that stays")
      << QByteArray("listed-moved");
}

void EnumWindowsChangesTest::listStaysRightAcrossChanges() {
  QFETCH(QByteArray, change);
  const HWND managed = helper_->CreateTitled("listed across a change: " + change);
  QVERIFY(managed != 0);
  QVERIFY(WaitFor([&] { return probe_->Managed(managed); }));
  const xcb_window_t frame = probe_->TopAncestor(managed);
  QVERIFY(frame != 0);

  // An unframed top-level of the test's own (override-redirect: no manager takes it), with a
  // child, for the rows about the WM_STATE search.
  const xcb_window_t unframed = MakeWindow(0, true, true);
  QVERIFY(unframed != XCB_WINDOW_NONE);
  xcb_window_t inner = XCB_WINDOW_NONE;
  const bool innerFirst = change == "wm-state-later" || change == "wm-state-removed" ||
                          change == "child-moved" || change == "child-destroyed" ||
                          change == "listed-moved";
  if (innerFirst) {
    inner = MakeWindow(unframed, false, true);
    QVERIFY(inner != XCB_WINDOW_NONE);
    if (change != "wm-state-later") SetWmState(inner);
  }
  xcb_connection_t* c = x_->Get();
  if (change == "listed-moved") {
    std::vector<std::uint32_t> clients = probe_->ClientList();
    clients.push_back(inner);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, x_->Root(), x_->Atom("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(clients.size()),
                        clients.data());
    QVERIFY(x_->Sync());
  }
  // Whether the inner window stands for the unframed one before the change.
  const bool innerStood = innerFirst && change != "wm-state-later";

  // Two listings before the change: the second goes by what the first kept.
  QByteArray message;
  QVERIFY2(AgreesWithFresh(&message), message.constData());
  std::vector<HWND> before = ListWindows();
  QVERIFY(Listed(before, managed));
  QCOMPARE(Listed(before, unframed), !innerStood);
  if (inner != XCB_WINDOW_NONE) QCOMPARE(Listed(before, inner), innerStood);

  xcb_window_t container = XCB_WINDOW_NONE;
  if (change == "reparent") {
    container = MakeWindow(0, true, true);
    QVERIFY(container != XCB_WINDOW_NONE);
    xcb_reparent_window(c, managed, container, 0, 0);
    QVERIFY(x_->Sync());
  } else if (change == "withdraw") {
    QVERIFY(helper_->Withdraw(managed));
    QVERIFY(WaitFor([&] { return probe_->WmState(managed) != IcccmState::Normal; }));
  } else if (change == "minimize") {
    SendMessageA(managed, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    QVERIFY(WaitFor([&] { return probe_->WmState(managed) == IcccmState::Iconic; }));
  } else if (change == "destroy") {
    QVERIFY(helper_->Destroy(managed));
  } else if (change == "restart") {
    QVERIFY2(display_->RestartManager(), qPrintable(display_->Error()));
    QVERIFY(WaitFor([&] { return probe_->Managed(managed); }));
    if (frame != managed) {
      QVERIFY(WaitFor([&] {
        const quint32 now = probe_->TopAncestor(managed);
        return now != 0 && now != frame;
      }));
    }
  } else if (change == "wm-state-later") {
    SetWmState(inner);
  } else if (change == "wm-state-removed") {
    xcb_delete_property(c, inner, x_->Atom("WM_STATE"));
    QVERIFY(x_->Sync());
  } else if (change == "child-later") {
    inner = MakeWindow(unframed, false, true);
    QVERIFY(inner != XCB_WINDOW_NONE);
    SetWmState(inner);
  } else if (change == "child-moved" || change == "listed-moved") {
    container = MakeWindow(0, true, true);
    QVERIFY(container != XCB_WINDOW_NONE);
    xcb_reparent_window(c, inner, container, 0, 0);
    QVERIFY(x_->Sync());
  } else if (change == "child-destroyed") {
    xcb_destroy_window(c, inner);
    QVERIFY(x_->Sync());
  }

  // The test's own windows change only by its hand: the first listing after the change must
  // already see it (a kept answer that missed its change may mend itself a listing later).
  const bool childStays = change == "wm-state-later" || change == "child-later";
  const bool childGone = change == "wm-state-removed" || change == "child-destroyed";
  const auto ownWindowsRight = [&](const std::vector<HWND>& list) {
    if (inner == XCB_WINDOW_NONE) return true;
    // The unframed window with a WM_STATE child is listed by that child, and without one by
    // itself; a child moved away stands for the window it went into.
    return Listed(list, unframed) == !childStays && Listed(list, inner) == !childGone &&
           (container == XCB_WINDOW_NONE || !Listed(list, container));
  };
  QVERIFY(ownWindowsRight(ListWindows()));

  // A client that left its frame leaves it to the manager, which may keep it a while (mutter
  // does) as a window of its own.
  if (frame != managed && (change == "destroy" || change == "reparent")) {
    QVERIFY2(WaitFor([&] { return !probe_->Exists(frame); }), "the old frame stays");
  }
  QVERIFY2(AgreesWithFresh(&message), message.constData());
  const std::vector<HWND> after = ListWindows();
  if (frame != managed) QVERIFY(!Listed(after, frame));
  if (change == "destroy") {
    QVERIFY(!Listed(after, managed));
  } else if (change == "reparent") {
    // The container frames no client the manager lists; it or the window inside stands for it.
    // A manager may give the window back to the root as it lets it go (mutter does): then both
    // stand for themselves.
    if (probe_->TopAncestor(managed) == container) {
      QVERIFY(Listed(after, managed) != Listed(after, container));
    } else {
      QVERIFY(Listed(after, managed) && Listed(after, container));
    }
  } else {
    QVERIFY(Listed(after, managed));
  }
  QVERIFY(ownWindowsRight(after));
}

void EnumWindowsChangesTest::titlesOfUnframedWindowsFollowChanges_data() {
  QTest::addColumn<bool>("inside");  // the titled window is a WM_STATE client inside the root child
  QTest::addColumn<QByteArray>("wmName");
  QTest::addColumn<QByteArray>("netWmName");
  QTest::addColumn<QByteArray>("change");
  QTest::addColumn<QByteArray>("shown");  // the title the first listing after the change shows
  QTest::newRow("WM_NAME changed")
      << false << QByteArray("first") << QByteArray() << QByteArray("wm") << QByteArray("second");
  QTest::newRow("WM_NAME set later")
      << false << QByteArray() << QByteArray() << QByteArray("wm") << QByteArray("second");
  QTest::newRow("WM_NAME taken away")
      << false << QByteArray("first") << QByteArray() << QByteArray("wm-removed") << QByteArray();
  QTest::newRow("_NET_WM_NAME set later over WM_NAME")
      << false << QByteArray("first") << QByteArray() << QByteArray("net") << QByteArray("néw");
  QTest::newRow("_NET_WM_NAME taken away, WM_NAME shows")
      << false << QByteArray("first") << QByteArray("nét") << QByteArray("net-removed")
      << QByteArray("first");
  QTest::newRow("WM_NAME of a client inside an unframed window changed")
      << true << QByteArray("first") << QByteArray() << QByteArray("wm") << QByteArray("second");
  // Listed by the manager's list from then on, the client's title changes are no longer heard of
  // (only the search's windows are): its kept title must go with that.
  QTest::newRow("WM_NAME changed once the client is listed by the manager's list")
      << true << QByteArray("first") << QByteArray() << QByteArray("listed-then-wm")
      << QByteArray("second");
}

void EnumWindowsChangesTest::titlesOfUnframedWindowsFollowChanges() {
  QFETCH(bool, inside);
  QFETCH(QByteArray, wmName);
  QFETCH(QByteArray, netWmName);
  QFETCH(QByteArray, change);
  QFETCH(QByteArray, shown);
  // An unframed top-level of the test's own: no manager takes it, the search looks at it.
  const xcb_window_t unframed = MakeWindow(0, true, true);
  QVERIFY(unframed != XCB_WINDOW_NONE);
  xcb_window_t titled = unframed;
  if (inside) {
    titled = MakeWindow(unframed, false, true);
    QVERIFY(titled != XCB_WINDOW_NONE);
    SetWmState(titled);
  }
  SetText(titled, "WM_NAME", "STRING", wmName);
  SetText(titled, "_NET_WM_NAME", "UTF8_STRING", netWmName);
  const QByteArray before = netWmName.isEmpty() ? wmName : netWmName;
  // Two listings before the change: the second goes by what the first kept.
  QCOMPARE(ListedTitle(titled), before);
  QCOMPARE(ListedTitle(titled), before);

  if (change == "listed-then-wm") {
    std::vector<std::uint32_t> clients = probe_->ClientList();
    clients.push_back(titled);
    xcb_change_property(x_->Get(), XCB_PROP_MODE_REPLACE, x_->Root(), x_->Atom("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(clients.size()),
                        clients.data());
    QVERIFY(x_->Sync());
    QCOMPARE(ListedTitle(titled), before);
    QCOMPARE(ListedTitle(titled), before);
  }
  if (change == "wm" || change == "listed-then-wm") {
    SetText(titled, "WM_NAME", "STRING", "second");
  } else if (change == "wm-removed") {
    SetText(titled, "WM_NAME", "STRING", {});
  } else if (change == "net") {
    SetText(titled, "_NET_WM_NAME", "UTF8_STRING", "néw");
  } else if (change == "net-removed") {
    SetText(titled, "_NET_WM_NAME", "UTF8_STRING", {});
  }
  QCOMPARE(ListedTitle(titled), shown);
  QCOMPARE(ListedTitle(titled), shown);
}

QTEST_GUILESS_MAIN(EnumWindowsChangesTest)
#include "EnumWindowsChangesTest.moc"
