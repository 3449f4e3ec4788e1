// The form on Windows' own window services, against real windows of another process (the test
// helper): the list's rows with titles, handles and owners, and each command by its buttons,
// checked by the system's own calls, on a window that exists and on one closed before.
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QtTest>
#include <array>
#include <memory>
#include <tuple>

#include "HelperStart.h"
#include "ModalBoxCatcher.h"
#include "ScopeExit.h"
#include "SnapshotCounter.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "XWitness.h"
#include "components/StringGrid.h"
#include "platform/DwmFrame.h"
#include "platform/VisibleFrame.h"
#include "platform/WinApi.h"
#include "platform/WindowBackend.h"
#include "testhide/TForm1.h"

namespace {

// Wine's CloseWindow answers TRUE for a window that no longer exists (and sets error 1400);
// Windows answers FALSE.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

const QString kFirst = QStringLiteral("Quandrel helper one");
const QString kSecond = QString::fromUtf8("Quandrel helper \xc3\xbcn\xc3\xaf \xe2\x80\x94 two");
const QString kThird = QStringLiteral("Quandrel helper three");

}  // namespace

class WindowServicesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void listsEveryWindowWithTitleHandleAndOwner();
  void showBringsACoveredWindowToTheFrontActive();
  void titlesOver254BytesAreCut_data();
  void titlesOver254BytesAreCut();
  void closeRebuildsAndSelectsTheRowAbove_data();
  void closeRebuildsAndSelectsTheRowAbove();
  void showBringsBackAHiddenWindow();
  void moveLandsExactlyByTheOuterRectangle();
  void backendVerbsOnTheSystemsCalls();
#ifdef QUANDREL_WIN64HELPER
  void listsAndMovesA64BitProgramsWindow();
#endif

 private:
  // The row listing the window; -1 when none does.
  int RowOf(HWND window) const;
  // Lists the windows again and selects the window's row; false when it is not listed.
  [[nodiscard]] bool Select(HWND window);
  // Whether the window came to be minimized (or restored) as Wine tells it and as the window
  // manager does: its X window's WM_STATE says Iconic (Normal). A manager's late answer to an
  // earlier request would otherwise change the window again after the test saw it settled.
  [[nodiscard]] bool Iconic(HWND window);
  [[nodiscard]] bool Restored(HWND window);
  // Restores the window and waits until it is restored.
  [[nodiscard]] bool Restore(HWND window);

  QProcess helper_;
  HWND first_ = nullptr;
  HWND second_ = nullptr;
  HWND third_ = nullptr;
  std::unique_ptr<TForm1> form_;
  XWitness x_;
};

void WindowServicesTest::initTestCase() {
  QVERIFY2(
      HelperStart::Start(helper_, QStringLiteral(QUANDREL_WIN32HELPER), {kFirst, kSecond, kThird}),
      qPrintable(helper_.errorString()));
  QStringList handles;
  QVERIFY(WaitFor(
      [&] {
        while (helper_.canReadLine()) handles << QString::fromLatin1(helper_.readLine()).trimmed();
        return handles.size() == 3;
      },
      ScaledMs(20000)));
  first_ = HandleOf(handles[0].toUInt());
  second_ = HandleOf(handles[1].toUInt());
  third_ = HandleOf(handles[2].toUInt());
  QVERIFY(IsWindow(first_) && IsWindow(second_) && IsWindow(third_));
  form_ = std::make_unique<TForm1>();
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowServicesTest::cleanupTestCase() {
  form_.reset();
  helper_.kill();
  helper_.waitForFinished();
}

int WindowServicesTest::RowOf(HWND window) const {
  const QString handle = QString::number(HandleNumber(window));
  StringGrid* grid = form_->StringGrid1;
  for (int row = 0; row < grid->RowCount(); ++row) {
    if (grid->Cells(1, row) == handle) return row;
  }
  return -1;
}

bool WindowServicesTest::Select(HWND window) {
  form_->RefreshButton->click();
  const int row = RowOf(window);
  if (row < 0) return false;
  form_->StringGrid1->SetRow(row);
  return true;
}

bool WindowServicesTest::Iconic(HWND window) {
  const quint32 xWindow = XWitness::XWindowOf(window);
  return WaitFor(
      [&] { return IsIconic(window) != FALSE && (!x_.Ready() || x_.WmState(xWindow) == 3); });
}

bool WindowServicesTest::Restored(HWND window) {
  const quint32 xWindow = XWitness::XWindowOf(window);
  return WaitFor([&] {
    return IsIconic(window) == FALSE && IsWindowVisible(window) != FALSE &&
           (!x_.Ready() || x_.WmState(xWindow) == 1);
  });
}

bool WindowServicesTest::Restore(HWND window) {
  ShowWindow(window, SW_RESTORE);
  return Restored(window);
}

void WindowServicesTest::listsEveryWindowWithTitleHandleAndOwner() {
  // The owners of a rebuild come from one snapshot of the processes, however many rows it has.
  SnapshotCounter snapshots;
  QVERIFY(snapshots.Counting());
  form_->RefreshButton->click();
  StringGrid* grid = form_->StringGrid1;
  QVERIFY(grid->RowCount() >= 4);
  QCOMPARE(snapshots.Count(), 1);
  for (const auto& [window, title] : {std::pair{first_, kFirst}, std::pair{second_, kSecond}}) {
    const int row = RowOf(window);
    QVERIFY2(row >= 0, qPrintable(title));
    QCOMPARE(grid->Cells(0, row), title);
    QCOMPARE(grid->Cells(2, row), QStringLiteral("quandrel-win32helper.exe"));
  }
  // The form's own window is listed with this program as its owner.
  const int own = RowOf(HandleOf(form_->winId()));
  QVERIFY(own >= 0);
  QCOMPARE(grid->Cells(0, own), SystemTexts::kFormCaption);
  QCOMPARE(grid->Cells(2, own), QStringLiteral("windows_WindowServicesTest.exe"));
  // The rows are the system's windows, each once: every window that existed before and after
  // the listing has its row, and no row names a window the system did not list.
  const auto windows = [] {
    QSet<quintptr> listed;
    EnumWindows(
        [](HWND window, LPARAM set) CALLBACK -> BOOL {
          reinterpret_cast<QSet<quintptr>*>(set)->insert(HandleNumber(window));
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&listed));
    return listed;
  };
  const QSet<quintptr> before = windows();
  form_->RefreshButton->click();
  const QSet<quintptr> after = windows();
  QSet<quintptr> rows;
  for (int row = 0; row < grid->RowCount(); ++row) {
    QVERIFY(!rows.contains(grid->Cells(1, row).toUInt()));
    rows.insert(grid->Cells(1, row).toUInt());
  }
  QVERIFY(rows.contains(QSet<quintptr>(before).intersect(after)));
  QVERIFY(QSet<quintptr>(before).unite(after).contains(rows));
}

void WindowServicesTest::showBringsACoveredWindowToTheFrontActive() {
  XWitness& x = x_;
  if (!x.Ready()) QSKIP("No X server to witness the window manager (not under Wine)");
  const quint32 xFirst = XWitness::XWindowOf(first_);
  const quint32 xSecond = XWitness::XWindowOf(second_);
  const quint32 xForm = XWitness::XWindowOf(HandleOf(form_->winId()));
  QVERIFY(xFirst != 0 && xSecond != 0 && xForm != 0);
  // Each in turn, covered by the other (the helper made the second after the first), and the
  // form, where the click comes from, active above both.
  for (const auto& [window, shown, other] :
       {std::tuple{first_, xFirst, xSecond}, std::tuple{second_, xSecond, xFirst}}) {
    QVERIFY2(Select(window), "the window is not listed");
    form_->activateWindow();
    QVERIFY(WaitFor([&] { return x.ActiveWindow() == xForm; }));
    QVERIFY2(WaitFor([&] { return x.StackedAbove(other, shown); }),
             "the window is not covered to begin with");
    QVERIFY(IsWindowVisible(window) != FALSE);
    form_->ShowButton->click();
    QVERIFY2(WaitFor([&] {
               const std::vector<quint32> order = x.StackingTopFirst();
               return !order.empty() && order.front() == shown;
             }),
             "the window did not come to the top of the window manager's stacking order");
    QVERIFY(WaitFor([&] { return GetForegroundWindow() == window; }));
    QVERIFY(IsIconic(window) == FALSE);
    // Wine 8's X11 driver leaves the input focus of a managed window to the window manager and
    // asks it for none: the manager's active window is then still the form's. Any other is wrong.
    const quint32 active = x.ActiveWindow();
    QVERIFY2(active == shown || active == xForm,
             qPrintable(QStringLiteral("active X window 0x%1").arg(active, 0, 16)));
  }
}

void WindowServicesTest::titlesOver254BytesAreCut_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("shown");
  QTest::newRow("300 characters") << QString(300, u'L') << QString(254, u'L');
  QTest::newRow("exactly 254 bytes") << QString(254, u'e') << QString(254, u'e');
  // 253 bytes, then a two-byte character that would end at byte 255: it is left out whole.
  QTest::newRow("UTF-8 cut on a character boundary")
      << QString(253, u'u') + QString::fromUtf8("\xc3\xa9tail") << QString(253, u'u');
}

void WindowServicesTest::titlesOver254BytesAreCut() {
  QFETCH(QString, title);
  QFETCH(QString, shown);
  QVERIFY(SetWindowTextW(third_, reinterpret_cast<const wchar_t*>(title.utf16())) != FALSE);
  const ScopeExit named(
      [this] { SetWindowTextW(third_, reinterpret_cast<const wchar_t*>(kThird.utf16())); });
  // The system's own answer to the form's call: a buffer of 255, so 254 bytes and the end mark.
  std::array<char, 255> buffer{};
  const int length = GetWindowTextA(third_, buffer.data(), static_cast<int>(buffer.size()));
  QVERIFY(length >= 253 && length <= 254);
  QVERIFY(QString::fromUtf8(buffer.data(), length).startsWith(shown));
  form_->RefreshButton->click();
  const int row = RowOf(third_);
  QVERIFY(row >= 0);
  QCOMPARE(form_->StringGrid1->Cells(0, row), shown);
}

void WindowServicesTest::closeRebuildsAndSelectsTheRowAbove_data() {
  QTest::addColumn<bool>("onTop");
  QTest::newRow("a row below the first") << false;
  QTest::newRow("the first row") << true;
}

void WindowServicesTest::closeRebuildsAndSelectsTheRowAbove() {
  QFETCH(bool, onTop);
  const HWND own = HandleOf(form_->winId());
  const ScopeExit undo([&] {
    SetWindowTextW(first_, reinterpret_cast<const wchar_t*>(kFirst.utf16()));
    if (onTop) {
      SetWindowPos(second_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  });
  if (onTop) {
    // Above every other window, so the first listed.
    QVERIFY(SetWindowPos(second_, HWND_TOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE);
  } else {
    // The form above the helper's windows.
    form_->activateWindow();
    BringWindowToTop(own);
    QVERIFY(WaitFor([&] { return GetForegroundWindow() == own; }));
  }
  QVERIFY2(Select(second_), "the window is not listed");
  const int row = RowOf(second_);
  if (onTop) {
    QCOMPARE(row, 0);
  } else {
    QVERIFY2(row > 0, "the form stands above the helper's windows");
  }
  // A title changed after the listing shows that Close lists the windows again.
  const QString renamed = QStringLiteral("Quandrel helper one, renamed");
  QVERIFY(SetWindowTextW(first_, reinterpret_cast<const wchar_t*>(renamed.utf16())) != FALSE);
  ModalBoxCatcher boxes;
  form_->CloseButton->click();
  QCOMPARE(boxes.Count(), 0);
  QCOMPARE(form_->StringGrid1->Cells(0, RowOf(first_)), renamed);
  QCOMPARE(form_->StringGrid1->Row(), std::max(row - 1, 0));
  QVERIFY(!form_->ListUpdating());
  QVERIFY(Iconic(second_));
  QVERIFY(IsWindow(second_) != FALSE);
  QVERIFY(Restore(second_));
}

void WindowServicesTest::showBringsBackAHiddenWindow() {
  ShowWindow(first_, SW_HIDE);
  QVERIFY(WaitFor([this] { return IsWindowVisible(first_) == FALSE; }));
  QVERIFY2(Select(first_), "the window is not listed");
  form_->ShowButton->click();
  QVERIFY(Restored(first_));
}

void WindowServicesTest::moveLandsExactlyByTheOuterRectangle() {
  RECT before{};
  QVERIFY(GetWindowRect(first_, &before));
  // The place typed is the visible frame's: where DWM draws borders nobody sees, the window's
  // rectangle stands that much above and to the left. Wine has no DWM and draws them all.
  const POINT offset = VisibleFrame::Offset(before, DwmFrame::ExtendedBounds(first_));
  if (UnderWine()) {
    QCOMPARE(offset.x, 0);
    QCOMPARE(offset.y, 0);
  }
  struct Target {
    int x;
    int y;
  };
  // On the screen, and partly off it on the left and top.
  for (const Target target : {Target{123, 77}, Target{-40, -25}, Target{401, 9}}) {
    QVERIFY2(Select(first_), "the window is not listed");
    form_->Xpos->setText(QString::number(target.x));
    form_->YPos->setText(QString::number(target.y));
    ModalBoxCatcher boxes;
    form_->MoveButton->click();
    RECT after{};
    QVERIFY(WaitFor([&] {
      return GetWindowRect(first_, &after) && after.left == target.x - offset.x &&
             after.top == target.y - offset.y;
    }));
    QCOMPARE(after.right - after.left, before.right - before.left);
    QCOMPARE(after.bottom - after.top, before.bottom - before.top);
    QCOMPARE(boxes.Count(), 0);
  }
}

void WindowServicesTest::backendVerbsOnTheSystemsCalls() {
  // What the rest of the program asks of the desktop through the seam (its own window, its
  // events) stands on the same calls; each verb answers as the system does.
  using Outcome = WindowBackend::Outcome;
  WindowBackend& backend = WindowBackend::Current();
  QVERIFY(backend.Can().stackingOrder && backend.Can().outerRect && backend.Can().move &&
          backend.Can().hide);
  QSet<quintptr> listed;
  QVERIFY(backend.List([&](HWND window) {
    listed.insert(HandleNumber(window));
    return true;
  }));
  QVERIFY(listed.contains(HandleNumber(third_)));
  int visits = 0;
  QVERIFY(backend.List([&](HWND) { return ++visits < 2; }));
  QCOMPARE(visits, 2);

  std::string title;
  QCOMPARE(backend.Title(third_, 254, title), Outcome::kDone);
  QCOMPARE(QString::fromStdString(title), kThird);
  // Cut on a character boundary: "Quandrel helper ü" is 18 bytes, "ü" two of them.
  QVERIFY(IsWindow(third_));
  SetWindowTextW(third_, L"Quandrel helper \u00fcn\u00ef");
  QCOMPARE(backend.Title(third_, 17, title), Outcome::kDone);
  QCOMPARE(title, std::string("Quandrel helper "));
  QCOMPARE(backend.Title(third_, 18, title), Outcome::kDone);
  QCOMPARE(title, std::string("Quandrel helper \xc3\xbc"));

  DWORD owner = 0;
  QCOMPARE(backend.OwnerProcess(third_, owner), Outcome::kDone);
  QCOMPARE(static_cast<qint64>(owner), helper_.processId());

  QCOMPARE(backend.Move(third_, 211, 97, 333, 222), Outcome::kDone);
  RECT outer{};
  QVERIFY(WaitFor([&] {
    return backend.OuterRect(third_, outer) == Outcome::kDone && outer.left == 211 &&
           outer.top == 97 && outer.right == 211 + 333 && outer.bottom == 97 + 222;
  }));
  QCOMPARE(backend.Minimize(third_), Outcome::kDone);
  QVERIFY(Iconic(third_));
  bool wasVisible = false;
  QCOMPARE(backend.Hide(third_, wasVisible), Outcome::kDone);
  QVERIFY(wasVisible);
  QVERIFY(WaitFor([this] { return IsWindowVisible(third_) == FALSE; }));
  QCOMPARE(backend.Show(third_, wasVisible), Outcome::kDone);
  QVERIFY(!wasVisible);
  QVERIFY(WaitFor([this] { return IsWindowVisible(third_) != FALSE; }));

  SendMessageW(third_, WM_CLOSE, 0, 0);
  QVERIFY(WaitFor([this] { return IsWindow(third_) == FALSE; }));
  QVERIFY(!backend.ExistsAsKnown(third_));
  QCOMPARE(backend.ConfirmExists(third_), Outcome::kGone);
  QCOMPARE(backend.Title(third_, 254, title), Outcome::kGone);
  QCOMPARE(backend.OwnerProcess(third_, owner), Outcome::kGone);
  QCOMPARE(backend.Show(third_, wasVisible), Outcome::kGone);
  QCOMPARE(backend.Hide(third_, wasVisible), Outcome::kGone);
  QCOMPARE(backend.OuterRect(third_, outer), Outcome::kGone);
  QCOMPARE(backend.Move(third_, 1, 1, 100, 100), Outcome::kGone);
}

#ifdef QUANDREL_WIN64HELPER
void WindowServicesTest::listsAndMovesA64BitProgramsWindow() {
  // A 32-bit program on 64-bit Windows cannot read a 64-bit process's modules; the owner comes
  // from the process snapshot, whose entries name every process whatever its bitness.
  QProcess helper;
  const QString title = QStringLiteral("Quandrel helper of 64 bits");
  QVERIFY2(HelperStart::Start(helper, QStringLiteral(QUANDREL_WIN64HELPER), {title}),
           qPrintable(helper.errorString()));
  const ScopeExit stop([&] {
    helper.kill();
    helper.waitForFinished();
  });
  QString line;
  QVERIFY(WaitFor(
      [&] {
        if (helper.canReadLine()) line = QString::fromLatin1(helper.readLine()).trimmed();
        return !line.isEmpty();
      },
      ScaledMs(20000)));
  const HWND window = HandleOf(line.toUInt());
  QVERIFY(IsWindow(window));
  // The pair is what it claims: this process runs under the 64-bit system's 32-bit layer, the
  // helper natively.
  BOOL ours = FALSE;
  BOOL theirs = TRUE;
  QVERIFY(IsWow64Process(GetCurrentProcess(), &ours));
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(helper.processId()));
  QVERIFY(process != nullptr);
  const BOOL asked = IsWow64Process(process, &theirs);
  CloseHandle(process);
  QVERIFY(asked);
  QVERIFY2(ours != FALSE, "this test program is no 32-bit program on a 64-bit system");
  QVERIFY2(theirs == FALSE, "the helper is no 64-bit program");

  QVERIFY2(Select(window), "the 64-bit program's window is not listed");
  const int row = RowOf(window);
  StringGrid* grid = form_->StringGrid1;
  QCOMPARE(grid->Cells(0, row), title);
  QCOMPARE(grid->Cells(2, row), QStringLiteral("quandrel-win32helper.exe"));
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  QCOMPARE(static_cast<qint64>(owner), helper.processId());

  RECT before{};
  QVERIFY(GetWindowRect(window, &before));
  form_->Xpos->setText(QStringLiteral("157"));
  form_->YPos->setText(QStringLiteral("63"));
  ModalBoxCatcher boxes;
  form_->MoveButton->click();
  RECT after{};
  QVERIFY(WaitFor(
      [&] { return GetWindowRect(window, &after) && after.left == 157 && after.top == 63; }));
  QCOMPARE(after.right - after.left, before.right - before.left);
  QCOMPARE(boxes.Count(), 0);
  form_->MinButton->click();
  QVERIFY(Iconic(window));
}
#endif

QTEST_MAIN(WindowServicesTest)
#include "WindowServicesTest.moc"
