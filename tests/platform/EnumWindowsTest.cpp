// EnumWindows, IsWindow, GetWindowTextA and GetWindowThreadProcessId against a real X server and
// window manager, on windows made by the helper client. Each test has a helper client of its own,
// whose windows go with it when the test ends, however it ends.

#include <QtTest>
#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "platform/WinApi.h"
#include "platform/linux/PlatformSeams.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XProperty.h"
#include "support/ExeName.h"
#include "support/ManagerRules.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XProbe.h"

namespace {

// Runs the window calls on windows whose title, owner and stacking are known, and compares the
// answers with what the probe reads from the server. Listings go through CALLBACK_Collect, which
// takes a Listing back out of the LPARAM, records the handle and then runs the optional onWindow,
// so a test can query a window while the enumeration is still under way. The window manager acts
// in its own time, so a test that depends on it waits for the effect before it lists or compares.
struct Listing {
  std::vector<HWND> windows;
  std::function<BOOL(HWND)> onWindow;  // optional; answers whether to go on
};

// The window is recorded before onWindow runs, so a hook sees a list that already counts the
// current window, and one that answers FALSE still leaves it there. param must point to a Listing
// that lives until EnumWindows returns.
BOOL CALLBACK_Collect(HWND window, LPARAM param) {
  auto* listing = reinterpret_cast<Listing*>(param);
  listing->windows.push_back(window);
  return listing->onWindow ? listing->onWindow(window) : TRUE;
}

std::vector<HWND> ListWindows() {
  Listing listing;
  EnumWindows(&CALLBACK_Collect, reinterpret_cast<LPARAM>(&listing));
  return listing.windows;
}

// The list keeps the order of the callbacks, so 0 is the window listed first; -1 stands for one
// that is not listed.
std::ptrdiff_t IndexOf(const std::vector<HWND>& list, HWND window) {
  const auto found = std::find(list.begin(), list.end(), window);
  return found == list.end() ? -1 : found - list.begin();
}

QByteArray TitleOf(HWND window) {
  char buffer[255];
  // A buffer of 255 bytes takes 254 of title and the terminator. The array is built from the
  // returned length, not up to the terminator, so a wrong length shows in the comparison too.
  const int length = GetWindowTextA(window, buffer, 255);
  return QByteArray(buffer, length);
}

}  // namespace

class EnumWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void listsTopFirstFollowingTheStackingOrder();
  void listsClientsInsteadOfFramesAndEveryKindOfTopLevel();
  void forgedClientListListsTheSameWindows();
  void stopsWhenTheCallbackAnswersFalse();
  void noticesAWindowDestroyedBeforeItsCallback_data();
  void noticesAWindowDestroyedBeforeItsCallback();
  void readsEachOwnersNameOncePerListing();
  void isWindowFalseAfterDestroy();
  void titles_data();
  void titles();
  void processIdIsTheCreatingProcess();
  void propertyReadsStopAtTheCap_data();
  void propertyReadsStopAtTheCap();

 private:
  HWND CreateManaged(const QByteArray& title);
  // Asks the window manager to put the window on top of the others and waits until it has.
  bool RaiseToTop(HWND window);

  std::unique_ptr<WindowHelper> helper_;
  XProbe probe_;
};

void EnumWindowsTest::initTestCase() {
  // When initTestCase fails, QtTest runs none of the test functions, so a missing display is
  // reported once.
  QVERIFY2(probe_.Connected(), "no X display");
}

void EnumWindowsTest::init() {
  helper_ = std::make_unique<WindowHelper>();
  // A failure here keeps the test function from running, which is why the tests use helper_
  // without checking it again.
  QVERIFY2(helper_->Started(), helper_->LastAnswer().constData());
}

void EnumWindowsTest::cleanup() {
  // Hooks set by a test capture its locals by reference, and those are gone by now. QtTest calls
  // cleanup after a failed check as well, so no hook reaches the next test.
  PlatformSeams::Reset();
  helper_.reset();
}

// Answers 0 both when the helper made no window and when the manager did not take it in before the
// wait ran out, so callers need one check only.
HWND EnumWindowsTest::CreateManaged(const QByteArray& title) {
  const HWND window = helper_->CreateTitled(title);
  if (window == 0) return 0;
  return WaitFor([&] { return probe_.Managed(window); }) ? window : 0;
}

bool EnumWindowsTest::RaiseToTop(HWND window) {
  return helper_->Raise(window) && WaitFor([&] { return probe_.TopClient() == window; });
}

void EnumWindowsTest::listsTopFirstFollowingTheStackingOrder() {
  const HWND bottom = CreateManaged("stack bottom");
  const HWND middle = CreateManaged("stack middle");
  const HWND top = CreateManaged("stack top");
  QVERIFY(bottom != 0 && middle != 0 && top != 0);
  // The order is asked for, not left to where the manager puts a new window.
  for (HWND window : {bottom, middle, top}) QVERIFY(RaiseToTop(window));

  std::vector<HWND> list = ListWindows();
  // A missing window has index -1 and would sort before the others. With top known to be listed,
  // the two comparisons below prove that middle and bottom are listed as well.
  QVERIFY(IndexOf(list, top) >= 0);
  QVERIFY(IndexOf(list, top) < IndexOf(list, middle));
  QVERIFY(IndexOf(list, middle) < IndexOf(list, bottom));

  // Each listed window stands for one root child, no two for the same, in the root's stacking
  // order, top first. The manager may make windows of its own between the list and the read
  // of the root's children, so the order is compared on the test's own windows.
  std::vector<quint32> tops;
  for (HWND window : list) tops.push_back(probe_.TopAncestor(window));
  QCOMPARE(std::set<quint32>(tops.begin(), tops.end()).size(), tops.size());
  const std::set<quint32> own = {probe_.TopAncestor(bottom), probe_.TopAncestor(middle),
                                 probe_.TopAncestor(top)};
  const auto ownOnly = [&own](const std::vector<quint32>& order) {
    std::vector<quint32> kept;
    std::copy_if(order.begin(), order.end(), std::back_inserter(kept),
                 [&own](quint32 window) { return own.count(window) != 0; });
    return kept;
  };
  // Two empty sequences would compare equal, so the count comes first: all three windows must have
  // been found.
  QCOMPARE(ownOnly(tops).size(), std::size_t{3});
  QCOMPARE(ownOnly(tops), ownOnly(probe_.RootChildrenTopFirst()));

  // Raising the lowest window leaves the other two as they were: top, middle, bottom becomes
  // bottom, top, middle. An order remembered from the first listing would fail here.
  QVERIFY(RaiseToTop(bottom));
  list = ListWindows();
  QVERIFY(IndexOf(list, bottom) < IndexOf(list, top));
  QVERIFY(IndexOf(list, top) < IndexOf(list, middle));
}

// A window never mapped and an override-redirect one are not the manager's clients, so a listing
// built from its client list alone would leave them out.
void EnumWindowsTest::listsClientsInsteadOfFramesAndEveryKindOfTopLevel() {
  const HWND managed = CreateManaged("framed");
  QVERIFY(managed != 0);
  // A reparenting manager puts the window in a frame of its own; not every manager does.
  const quint32 frame = probe_.TopAncestor(managed);
  QVERIFY(frame != 0);

  WindowHelper::Options hiddenOptions;
  hiddenOptions.netWmName = "never shown";
  hiddenOptions.mapped = false;
  const HWND hidden = helper_->Create(hiddenOptions);
  WindowHelper::Options popupOptions;
  popupOptions.netWmName = "override redirect";
  popupOptions.overrideRedirect = true;
  const HWND popup = helper_->Create(popupOptions);
  const HWND minimized = CreateManaged("minimized");
  QVERIFY(hidden != 0 && popup != 0 && minimized != 0);
  // Override-redirect windows are mapped without the manager's part, so there is nothing to wait
  // for once Create has answered.
  QVERIFY(probe_.Viewable(popup));
  SendMessageA(minimized, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  QVERIFY(WaitFor([&] { return probe_.WmState(minimized) == IcccmState::Iconic; }));
  // Whether a minimized window stays mapped differs between managers, so the expected value comes
  // from ManagerRules. The listing must contain the window in either case.
  QCOMPARE(probe_.Viewable(probe_.TopAncestor(minimized)),
           ManagerRules::KeepsMinimizedWindowsMapped());

  const std::vector<HWND> list = ListWindows();
  QVERIFY(IndexOf(list, managed) >= 0);
  // Without reparenting the window is its own top ancestor; frame then equals managed, which has
  // to be listed.
  if (frame != managed) {
    QCOMPARE(IndexOf(list, frame), -1);
  }
  QVERIFY(IndexOf(list, hidden) >= 0);
  QVERIFY(IndexOf(list, popup) >= 0);
  QVERIFY(IndexOf(list, minimized) >= 0);
}

// Any client may write the root's client list. One longer than the root has children is cut, and
// the clients it then leaves unmatched are found by their WM_STATE: the same windows are listed.
void EnumWindowsTest::forgedClientListListsTheSameWindows() {
  const HWND managed = CreateManaged("managed beside the forged list");
  QVERIFY(managed != 0);
  const std::vector<HWND> before = ListWindows();
  QVERIFY(IndexOf(before, managed) >= 0);
  const QByteArray answer = helper_->Command("forge-client-list count=100000", 60000);
  QVERIFY2(answer.startsWith("ok"), answer.constData());
  const std::vector<HWND> forged = ListWindows();
  // A window the manager maps or takes away has it write its own list again.
  const HWND after = CreateManaged("after the forged list");
  QVERIFY(after != 0);
  // The same windows: every one listed before that still exists, and none that does not. Their
  // order is the manager's stacking, which it may still be settling for the window just made, and
  // a manager's own windows may come and go meanwhile (metacity's do).
  for (const HWND window : before) {
    if (probe_.Exists(window)) {
      QVERIFY2(IndexOf(forged, window) >= 0, qPrintable(QString::number(window)));
    }
  }
  for (const HWND window : forged) {
    QVERIFY2(IndexOf(before, window) >= 0 || probe_.Exists(window),
             qPrintable(QString::number(window)));
  }
  QVERIFY(IndexOf(forged, managed) >= 0);
}

void EnumWindowsTest::stopsWhenTheCallbackAnswersFalse() {
  const HWND window = CreateManaged("one of several");
  QVERIFY(window != 0);
  // With only two windows around, a list of two would not show that the walk was cut short.
  QVERIFY(ListWindows().size() > 2);

  Listing listing;
  // The current window is already counted: at the first callback the size is 1 and the answer
  // TRUE, at the second it is 2 and the answer FALSE. EnumWindows then answers FALSE itself, with
  // exactly two windows recorded.
  listing.onWindow = [&](HWND) { return listing.windows.size() < 2 ? TRUE : FALSE; };
  QCOMPARE(EnumWindows(&CALLBACK_Collect, reinterpret_cast<LPARAM>(&listing)), FALSE);
  QCOMPARE(listing.windows.size(), std::size_t{2});
}

void EnumWindowsTest::noticesAWindowDestroyedBeforeItsCallback_data() {
  QTest::addColumn<int>("earlierListings");
  // A window new to the listing is watched from this listing on; one listed before is still
  // watched from then.
  QTest::newRow("first listed now") << 0;
  QTest::newRow("listed before") << 2;
}

void EnumWindowsTest::noticesAWindowDestroyedBeforeItsCallback() {
  QFETCH(int, earlierListings);
  const HWND doomed = CreateManaged("destroyed mid-enumeration");
  const HWND survivor = CreateManaged("survives the enumeration");
  QVERIFY(doomed != 0 && survivor != 0);
  // Each of these listings must contain doomed, so that it is already known when the hook destroys
  // it. With 0 the loop is skipped and the listing under test is this test's first.
  for (int i = 0; i < earlierListings; ++i) {
    QVERIFY(IndexOf(ListWindows(), doomed) >= 0);
  }

  bool destroyed = false;
  // The window goes after the enumeration has begun but before its own callback. That callback
  // still comes, and the queries made in it must answer as for a window that is gone, whatever was
  // fetched beforehand.
  PlatformSeams::Get().beforeEnumCallback = [&](HWND window) {
    if (window == doomed) destroyed = helper_->Destroy(doomed);
  };
  // Every field starts with a value that fails its check at the end, such as pid 1 where 0 is
  // expected or length -1 where 0 is, so a query that never ran or left its output alone cannot
  // pass.
  struct Seen {
    BOOL doomedExists = TRUE;
    BOOL survivorExists = FALSE;
    DWORD doomedPid = 1;
    int doomedTitleLength = -1;
    bool sawDoomed = false;
  } seen;
  Listing listing;
  listing.onWindow = [&](HWND window) {
    if (window == doomed) {
      seen.sawDoomed = true;
      seen.doomedExists = IsWindow(window);
      GetWindowThreadProcessId(window, &seen.doomedPid);
      seen.doomedTitleLength = static_cast<int>(TitleOf(window).size());
    }
    // The survivor shows that IsWindow does not simply answer FALSE for everything during a
    // listing.
    if (window == survivor) seen.survivorExists = IsWindow(window);
    return TRUE;
  };
  EnumWindows(&CALLBACK_Collect, reinterpret_cast<LPARAM>(&listing));

  QVERIFY(destroyed);
  QVERIFY(seen.sawDoomed);
  QCOMPARE(seen.doomedExists, FALSE);
  QCOMPARE(seen.doomedPid, DWORD{0});
  QCOMPARE(seen.doomedTitleLength, 0);
  QCOMPARE(seen.survivorExists, TRUE);
}

void EnumWindowsTest::readsEachOwnersNameOncePerListing() {
  // Three windows of one process, as a program with several windows has: the listing reads its
  // name once, and the next listing reads it afresh.
  const HWND first = CreateManaged("one owner, first");
  const HWND second = CreateManaged("one owner, second");
  const HWND third = CreateManaged("one owner, third");
  QVERIFY(first != 0 && second != 0 && third != 0);
  const auto owner = static_cast<DWORD>(helper_->Pid());
  std::vector<DWORD> reads;
  // The hook reports reads for other processes too, so the checks below count the owner's pid
  // alone.
  PlatformSeams::Get().processNameRead = [&](DWORD pid) { reads.push_back(pid); };
  const auto ownerName = [](HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return ExeNameOf(pid);
  };
  for (int listing = 1; listing <= 2; ++listing) {
    std::vector<QByteArray> names;
    Listing ours;
    ours.onWindow = [&](HWND window) {
      if (window == first || window == second || window == third) {
        names.push_back(ownerName(window));
      }
      return TRUE;
    };
    EnumWindows(&CALLBACK_Collect, reinterpret_cast<LPARAM>(&ours));
    QCOMPARE(names.size(), std::size_t{3});
    // Three empty names would also be equal to each other, hence this check first.
    QVERIFY(!names[0].isEmpty());
    QCOMPARE(names[1], names[0]);
    QCOMPARE(names[2], names[0]);
    // reads is not cleared between rounds, so the expected count is the round's number. A higher
    // one would mean a repeated read within a listing; still 1 after the second would mean that
    // the name was kept beyond the first.
    QCOMPARE(std::count(reads.begin(), reads.end(), owner), std::ptrdiff_t{listing});
  }
  // Outside a listing every lookup reads the name.
  QCOMPARE(ownerName(first), ownerName(second));
  // Two reads from the listings and one for each of the two lookups above make 4.
  QCOMPARE(std::count(reads.begin(), reads.end(), owner), std::ptrdiff_t{4});
}

void EnumWindowsTest::isWindowFalseAfterDestroy() {
  const HWND window = helper_->CreateTitled("short-lived");
  QVERIFY(window != 0);
  QCOMPARE(IsWindow(window), TRUE);
  QVERIFY(helper_->Destroy(window));
  QCOMPARE(IsWindow(window), FALSE);
  QCOMPARE(IsWindow(0), FALSE);
  SetLastError(0);
  // The buffer starts with text in it, so the check for '\0' shows that the failing call itself
  // wrote an empty string.
  char buffer[255] = "x";
  QCOMPARE(GetWindowTextA(window, buffer, 255), 0);
  QCOMPARE(buffer[0], '\0');
  QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // The call must overwrite this 1: for a window that is gone it answers 0 and sets the pid to 0
  // as well.
  DWORD pid = 1;
  QCOMPARE(GetWindowThreadProcessId(window, &pid), DWORD{0});
  QCOMPARE(pid, DWORD{0});
}

void EnumWindowsTest::titles_data() {
  QTest::addColumn<QByteArray>("netWmName");  // "-" for none
  QTest::addColumn<QByteArray>("wmName");     // "-" for none
  QTest::addColumn<QByteArray>("wmNameType");
  QTest::addColumn<QByteArray>("expected");

  const QByteArray none = "-";
  const QByteArray a254(254, 'a');
  QTest::newRow("_NET_WM_NAME") << QByteArray("Grüße") << none << QByteArray("STRING")
                                << QByteArray("Grüße");
  QTest::newRow("_NET_WM_NAME before WM_NAME") << QByteArray("modern") << QByteArray("legacy")
                                               << QByteArray("STRING") << QByteArray("modern");
  QTest::newRow("WM_NAME Latin-1 converted")
      << none << QByteArray("Caf\xe9 \xa9") << QByteArray("STRING") << QByteArray("Café ©");
  QTest::newRow("WM_NAME UTF8_STRING")
      << none << QByteArray("Ünïcode") << QByteArray("UTF8_STRING") << QByteArray("Ünïcode");
  QTest::newRow("WM_NAME COMPOUND_TEXT")
      << none << QByteArray("Caf\xe9") << QByteArray("COMPOUND_TEXT") << QByteArray("Café");
  QTest::newRow("empty _NET_WM_NAME falls back")
      << QByteArray("") << QByteArray("fallback") << QByteArray("STRING") << QByteArray("fallback");
  QTest::newRow("no title") << none << none << QByteArray("STRING") << QByteArray("");
  QTest::newRow("300 bytes cut to 254")
      << QByteArray(300, 'x') << none << QByteArray("STRING") << QByteArray(254, 'x');
  QTest::newRow("exactly 254 bytes") << a254 << none << QByteArray("STRING") << a254;
  QTest::newRow("two-byte character across the cut")
      << QByteArray(253, 'a') + "é" << none << QByteArray("STRING") << QByteArray(253, 'a');
  QTest::newRow("two-byte character ending at the cut")
      << QByteArray(252, 'a') + "é" + "z" << none << QByteArray("STRING")
      << QByteArray(252, 'a') + "é";
  QTest::newRow("three-byte character across the cut")
      << QByteArray(252, 'a') + "€" << none << QByteArray("STRING") << QByteArray(252, 'a');
  QTest::newRow("four-byte character across the cut")
      << QByteArray(251, 'a') + "\xF0\x9F\x98\x80" << none << QByteArray("STRING")
      << QByteArray(251, 'a');
  QByteArray latin1Long(300, '\xe9');
  QByteArray utf8Cut;
  for (int i = 0; i < 127; ++i) utf8Cut += "é";
  QTest::newRow("long Latin-1 WM_NAME cut after conversion")
      << none << latin1Long << QByteArray("STRING") << utf8Cut;
  // Escapes that switch to UTF-8 and back decode to nothing: a title behind 1000 bytes of them is
  // read again and shown; one behind more than 4 KiB of them is shown as far as that decodes.
  QByteArray escapes;
  for (int i = 0; i < 1000 / 6; ++i) escapes += "\x1B%G\x1B%@";
  QTest::newRow("COMPOUND_TEXT title behind escapes")
      << none << escapes + "late" << QByteArray("COMPOUND_TEXT") << QByteArray("late");
  QByteArray manyEscapes;
  for (int i = 0; i < 5000 / 6; ++i) manyEscapes += "\x1B%G\x1B%@";
  QTest::newRow("COMPOUND_TEXT of escapes past the cap")
      << none << manyEscapes + "late" << QByteArray("COMPOUND_TEXT") << QByteArray("");
}

void EnumWindowsTest::titles() {
  QFETCH(QByteArray, netWmName);
  QFETCH(QByteArray, wmName);
  QFETCH(QByteArray, wmNameType);
  QFETCH(QByteArray, expected);

  // Unmapped, so that no window manager is busy framing it while the list is taken.
  WindowHelper::Options options;
  options.mapped = false;
  if (netWmName != "-") options.netWmName = netWmName;
  if (wmName != "-") options.wmName = wmName;
  options.wmNameType = wmNameType;
  const HWND window = helper_->Create(options);
  QVERIFY2(window != 0, helper_->LastAnswer().constData());

  // Outside an enumeration the title comes from the server directly...
  QCOMPARE(TitleOf(window), expected);
  // ...inside one from what the enumeration fetched beforehand.
  QByteArray listed = "not listed";
  Listing listing;
  listing.onWindow = [&](HWND w) {
    if (w == window) listed = TitleOf(w);
    return TRUE;
  };
  EnumWindows(&CALLBACK_Collect, reinterpret_cast<LPARAM>(&listing));
  QCOMPARE(listed, expected);

  // A smaller buffer cuts on a character boundary too.
  char small[4];
  // Room for three bytes and the terminator. In "Grüße" the third byte is the first half of the ü,
  // so a cut on a boundary gives "Gr" and length 2.
  const int length = GetWindowTextA(window, small, 4);
  QCOMPARE(QByteArray(small, length), expected.left(length));
  QVERIFY(length <= 3);
  QCOMPARE(small[length], '\0');
}

void EnumWindowsTest::processIdIsTheCreatingProcess() {
  // Without _NET_WM_PID the server's own record of the client names the process.
  WindowHelper::Options options;
  options.netWmName = "no pid property";
  options.setPid = false;
  options.mapped = false;
  const HWND window = helper_->Create(options);
  QVERIFY(window != 0);
  DWORD pid = 0;
  // In Win32 the return value is a thread id; here it is expected to be the process id, the same
  // as the one written through the pointer.
  QCOMPARE(GetWindowThreadProcessId(window, &pid), static_cast<DWORD>(helper_->Pid()));
  QCOMPARE(pid, static_cast<DWORD>(helper_->Pid()));

  DWORD listedPid = 0;
  Listing listing;
  // Asked again during a listing, where the answer may come from another path. listedPid stays 0
  // if the window is not listed.
  listing.onWindow = [&](HWND w) {
    if (w == window) GetWindowThreadProcessId(w, &listedPid);
    return TRUE;
  };
  EnumWindows(&CALLBACK_Collect, reinterpret_cast<LPARAM>(&listing));
  QCOMPARE(listedPid, static_cast<DWORD>(helper_->Pid()));
}

void EnumWindowsTest::propertyReadsStopAtTheCap_data() {
  QTest::addColumn<int>("bytes");      // the property's length
  QTest::addColumn<quint32>("longs");  // what the read asks for
  QTest::addColumn<int>("expected");   // the bytes it gets
  QTest::addColumn<bool>("complete");
  // 4 MiB, written out: a cap raised in the code must not raise the test's with it.
  constexpr int kCap = 4 << 20;
  constexpr quint32 kCapLongs = 1u << 20;
  QTest::newRow("past the cap, everything asked")
      << kCap + 4 << quint32{0xFFFFFFFF} << kCap << false;
  QTest::newRow("past the cap, one more than the cap asked")
      << kCap + 4 << kCapLongs + 1 << kCap << false;
  QTest::newRow("the cap itself, everything asked") << kCap << quint32{0xFFFFFFFF} << kCap << true;
  QTest::newRow("short, everything asked") << 100 << quint32{0xFFFFFFFF} << 100 << true;
  QTest::newRow("short, less asked") << 100 << quint32{16} << 64 << false;
}

// Any client may make a property of its window as long as it likes: whatever a reader asks for,
// one read takes at most the cap.
void EnumWindowsTest::propertyReadsStopAtTheCap() {
  QFETCH(int, bytes);
  QFETCH(quint32, longs);
  QFETCH(int, expected);
  QFETCH(bool, complete);
  WindowHelper::Options options;
  options.mapped = false;
  const HWND window = helper_->Create(options);
  QVERIFY(window != 0);
  const QByteArray fill =
      "fill " + QByteArray::number(window) +
      " property=_QUANDREL_LONG type=STRING pattern=x bytes=" + QByteArray::number(bytes);
  const QByteArray answer = helper_->Command(fill, 60000);
  QVERIFY2(answer.startsWith("ok"), answer.constData());

  const std::unique_ptr<XConnection> x = XConnection::Open();
  QVERIFY(x != nullptr);
  xcb_connection_t* c = x->Get();
  const XReply atom(xcb_intern_atom_reply, c, xcb_intern_atom(c, 1, 14, "_QUANDREL_LONG"));
  QVERIFY(atom && atom->atom != XCB_ATOM_NONE);
  const XProperty property(c, XProperty::Send(c, window, atom->atom, XCB_ATOM_ANY, longs));
  QVERIFY(!property.WindowGone());
  const std::optional<std::string_view> read = property.Bytes8();
  QVERIFY(read.has_value());
  QCOMPARE(static_cast<int>(read->size()), expected);
  QCOMPARE(property.Complete(), complete);
}

QTEST_MAIN(EnumWindowsTest)
#include "EnumWindowsTest.moc"
