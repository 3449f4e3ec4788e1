// ShowWindow, SendMessageA, CloseWindow, GetWindowRect and MoveWindow against a real X server and
// window manager, on windows made by the helper client: each command's effect is read back from
// the server once the window manager has carried it out. Each test has a helper client of its
// own, whose windows go with it when the test ends, however it ends.

#include <QtTest>
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/WinApi.h"
#include "support/ManagerRules.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XProbe.h"

namespace {
QRect ToQRect(const RECT& rect) {
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}
}  // namespace

class WindowCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void showMapsAWithdrawnWindow();
  void showActivatesANormalWindow();
  void showLeavesAnIconicWindowIconic();
  void minimizeAndCloseIconify();
  void closeTellsWhenTheManagerDoesNotMinimize();
  void commandsOnADestroyedWindow();
  void rectIsTheOuterFrame();
  void moveKeepsTheOuterSize_data();
  void moveKeepsTheOuterSize();
  void moveRefusesASizeSmallerThanTheFrame();

 private:
  // A mapped window, once the window manager has taken it in.
  HWND CreateFramed(const QByteArray& title, bool staticGravity = false);
  // A window never mapped: a later SW_SHOW on it has the manager map it, which shows that the
  // manager has handled everything asked of it before.
  HWND CreateMarker();

  std::unique_ptr<WindowHelper> helper_;
  XProbe probe_;
};

void WindowCommandsTest::initTestCase() {
  QVERIFY2(probe_.Connected(), "no X display");
}

void WindowCommandsTest::init() {
  helper_ = std::make_unique<WindowHelper>();
  QVERIFY2(helper_->Started(), helper_->LastAnswer().constData());
}

void WindowCommandsTest::cleanup() {
  helper_.reset();
}

HWND WindowCommandsTest::CreateFramed(const QByteArray& title, bool staticGravity) {
  WindowHelper::Options options;
  options.netWmName = title;
  options.staticGravity = staticGravity;
  options.geometry = QRect(120, 140, 220, 130);
  const HWND window = helper_->Create(options);
  if (window == 0) return 0;
  return WaitFor([&] { return probe_.Managed(window); }) ? window : 0;
}

HWND WindowCommandsTest::CreateMarker() {
  WindowHelper::Options options;
  options.netWmName = "marker";
  options.mapped = false;
  return helper_->Create(options);
}

void WindowCommandsTest::showMapsAWithdrawnWindow() {
  WindowHelper::Options options;
  options.netWmName = "withdrawn";
  options.mapped = false;
  const HWND window = helper_->Create(options);
  QVERIFY(window != 0);
  QCOMPARE(probe_.WmState(window), std::nullopt);

  QCOMPARE(ShowWindow(window, SW_SHOW), FALSE);  // it was not visible
  QVERIFY(WaitFor(
      [&] { return probe_.WmState(window) == IcccmState::Normal && probe_.Viewable(window); }));
}

void WindowCommandsTest::showActivatesANormalWindow() {
  const HWND lower = CreateFramed("lower");
  const HWND upper = CreateFramed("upper");
  QVERIFY(lower != 0 && upper != 0);
  // Not every manager gives a new window the focus or the top; a pager's request it follows.
  QVERIFY(probe_.RequestActive(upper));
  QVERIFY(WaitFor([&] { return probe_.ActiveWindow() == upper && probe_.TopClient() == upper; }));

  QCOMPARE(ShowWindow(lower, SW_SHOW), TRUE);
  QVERIFY(WaitFor([&] { return probe_.ActiveWindow() == lower && probe_.TopClient() == lower; }));
  QCOMPARE(probe_.WmState(lower), IcccmState::Normal);
}

void WindowCommandsTest::showLeavesAnIconicWindowIconic() {
  const HWND minimized = CreateFramed("minimized");
  const HWND marker = CreateMarker();
  QVERIFY(minimized != 0 && marker != 0);
  SendMessageA(minimized, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  QVERIFY(WaitFor([&] { return probe_.WmState(minimized) == IcccmState::Iconic; }));

  QCOMPARE(ShowWindow(minimized, SW_SHOW), TRUE);
  // The window manager handles requests in order: once the marker, shown after, is taken in,
  // any effect of the first show has happened too.
  QCOMPARE(ShowWindow(marker, SW_SHOW), FALSE);  // it was not visible
  QVERIFY(WaitFor([&] { return probe_.Managed(marker); }));
  QCOMPARE(probe_.WmState(minimized), IcccmState::Iconic);
  QCOMPARE(probe_.Viewable(minimized), ManagerRules::KeepsMinimizedWindowsMapped());
}

void WindowCommandsTest::minimizeAndCloseIconify() {
  const HWND byMessage = CreateFramed("minimized by message");
  const HWND byClose = CreateFramed("minimized by CloseWindow");
  QVERIFY(byMessage != 0 && byClose != 0);

  QCOMPARE(SendMessageA(byMessage, WM_SYSCOMMAND, SC_MINIMIZE, 0), LRESULT{0});
  QVERIFY(CloseWindow(byClose) != FALSE);
  QVERIFY(WaitFor([&] {
    return probe_.WmState(byMessage) == IcccmState::Iconic &&
           probe_.WmState(byClose) == IcccmState::Iconic;
  }));
  // Minimized, not destroyed.
  QVERIFY(probe_.Exists(byMessage) && probe_.Exists(byClose));

  // Other messages do nothing and answer 0. The window manager handles requests in order, so
  // once a later minimize has happened, anything the earlier messages did would have too.
  const HWND untouched = CreateFramed("untouched");
  const HWND marker = CreateFramed("marker");
  QVERIFY(untouched != 0 && marker != 0);
  QCOMPARE(SendMessageA(untouched, WM_SYSCOMMAND, 0xF060, 0), LRESULT{0});  // SC_CLOSE
  QCOMPARE(SendMessageA(untouched, 0x0010, 0, 0), LRESULT{0});              // WM_CLOSE
  SendMessageA(marker, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  QVERIFY(WaitFor([&] { return probe_.WmState(marker) == IcccmState::Iconic; }));
  QCOMPARE(probe_.WmState(untouched), IcccmState::Normal);
  QVERIFY(probe_.Viewable(untouched));
}

// A window its manager says it will not minimize: Close says whether the manager minimized it all
// the same, as some do, or left it as it was.
void WindowCommandsTest::closeTellsWhenTheManagerDoesNotMinimize() {
  WindowHelper::Options options;
  options.netWmName = QByteArray("not to be minimized");
  options.minimizable = false;
  const HWND window = helper_->Create(options);
  QVERIFY(window != 0);
  // A toolbar, which mutter leaves without a frame.
  QVERIFY(WaitFor(
      [&] { return probe_.WmState(window) == IcccmState::Normal && probe_.Viewable(window); }));
  QCOMPARE(probe_.Allows(window, "_NET_WM_ACTION_MINIMIZE"), std::optional<bool>(false));

  SetLastError(0);
  const BOOL closed = CloseWindow(window);
  if (ManagerRules::IconifiesAgainstItsAllowedActions()) {
    QCOMPARE(closed, TRUE);
    QCOMPARE(GetLastError(), DWORD{0});
    // Confirmed: iconic already, not only once the manager gets round to it.
    QCOMPARE(probe_.WmState(window), IcccmState::Iconic);
    return;
  }
  QCOMPARE(closed, FALSE);
  QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
  // A later minimize of another window shows that the manager has handled the first request.
  const HWND marker = CreateFramed("marker");
  QVERIFY(marker != 0);
  SendMessageA(marker, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  QVERIFY(WaitFor([&] { return probe_.WmState(marker) == IcccmState::Iconic; }));
  QCOMPARE(probe_.WmState(window), IcccmState::Normal);
  QVERIFY(probe_.Viewable(window));
}

void WindowCommandsTest::commandsOnADestroyedWindow() {
  const HWND window = CreateFramed("destroyed");
  QVERIFY(window != 0);
  QVERIFY(helper_->Destroy(window));

  SetLastError(0);
  QCOMPARE(CloseWindow(window), FALSE);
  QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  SetLastError(0);
  QCOMPARE(MoveWindow(window, 10, 10, 200, 200, TRUE), FALSE);
  QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  SetLastError(0);
  RECT rect{1, 2, 3, 4};
  QCOMPARE(GetWindowRect(window, &rect), FALSE);
  QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  SetLastError(0);
  QCOMPARE(ShowWindow(window, SW_SHOW), FALSE);
  QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  SetLastError(0);
  QCOMPARE(SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0), LRESULT{0});
  QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

void WindowCommandsTest::rectIsTheOuterFrame() {
  const HWND window = CreateFramed("measured");
  QVERIFY(window != 0);
  // No frame announced counts as no frame at all.
  const FrameExtents extents = probe_.FrameExtents(window).value_or(FrameExtents{});
  RECT rect{};
  QCOMPARE(GetWindowRect(window, &rect), TRUE);
  QCOMPARE(ToQRect(rect), *probe_.OuterGeometry(window));
  const QRect client = *probe_.RootGeometry(window);
  QCOMPARE(rect.top, client.top() - extents.top);
  QCOMPARE(rect.left, client.left() - extents.left);
  QCOMPARE(rect.right - rect.left, client.width() + extents.left + extents.right);
  QCOMPARE(rect.bottom - rect.top, client.height() + extents.top + extents.bottom);
}

void WindowCommandsTest::moveKeepsTheOuterSize_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QPoint>("target");
  const struct {
    const char* kind;
    const char* name;
  } kinds[] = {{"nw", "NorthWest gravity"},
               {"static", "Static gravity"},
               {"qt", "Qt window (Static gravity)"}};
  for (const auto& k : kinds) {
    QTest::addRow("%s, on the screen", k.name) << k.kind << QPoint(37, 52);
    // Where the manager keeps every frame on the screen, this one ends at the left edge.
    QTest::addRow("%s, partly left of the screen", k.name) << k.kind << QPoint(-5, 10);
  }
}

void WindowCommandsTest::moveKeepsTheOuterSize() {
  QFETCH(QString, kind);
  QFETCH(QPoint, target);
  HWND window = 0;
  if (kind == "qt") {
    window = helper_->CreateQt("Qt window", QRect(150, 160, 260, 170));
    QVERIFY(window != 0);
    QVERIFY(WaitFor([&] { return probe_.Managed(window); }));
  } else {
    window = CreateFramed("moved", kind == "static");
  }
  QVERIFY(window != 0);

  RECT before{};
  QCOMPARE(GetWindowRect(window, &before), TRUE);
  const int width = before.right - before.left;
  const int height = before.bottom - before.top;
  QCOMPARE(MoveWindow(window, target.x(), target.y(), width, height, TRUE), TRUE);
  // Only a manager whose own rule keeps frames on the screen may land the frame at the edge; under
  // any other one a frame at the edge is a move that clamped the coordinates itself.
  const QRect wanted(ManagerRules::KeepsMovedWindowsWhollyOnScreen()
                         ? QPoint(std::max(0, target.x()), std::max(0, target.y()))
                         : target,
                     QSize(width, height));
  std::optional<QRect> outer;
  QVERIFY2(WaitFor([&] {
             outer = probe_.OuterGeometry(window);
             return outer == wanted;
           }),
           qPrintable(QStringLiteral("outer %1,%2 %3x%4")
                          .arg(outer.value_or(QRect()).x())
                          .arg(outer.value_or(QRect()).y())
                          .arg(outer.value_or(QRect()).width())
                          .arg(outer.value_or(QRect()).height())));
  RECT after{};
  QCOMPARE(GetWindowRect(window, &after), TRUE);
  QCOMPARE(ToQRect(after), *outer);
}

void WindowCommandsTest::moveRefusesASizeSmallerThanTheFrame() {
  const HWND window = CreateFramed("too small");
  QVERIFY(window != 0);
  const FrameExtents extents = probe_.FrameExtents(window).value_or(FrameExtents{});
  SetLastError(0);
  QCOMPARE(MoveWindow(window, 0, 0, extents.left + extents.right, 100, TRUE), FALSE);
  QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
  QCOMPARE(MoveWindow(window, 0, 0, 100, 0, TRUE), FALSE);
  QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
}

QTEST_MAIN(WindowCommandsTest)
#include "WindowCommandsTest.moc"
