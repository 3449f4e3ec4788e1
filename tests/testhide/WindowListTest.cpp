// The window list as the rebuild fills it from real windows of real processes on the X server.
#include <QFileInfo>
#include <QtTest>
#include <memory>
#include <new>

#include "SystemTexts.h"
#include "components/TApplication.h"
#include "platform/linux/PlatformSeams.h"
#include "support/FormFixture.h"
#include "support/ModalBoxCatcher.h"
#include "support/ScopeExit.h"
#include "support/Wait.h"
#include "testhide/WindowClass.h"

namespace {

struct Row {
  QString title;
  QString handle;
  QString owner;
  const WindowClass* record = nullptr;
};

}  // namespace

class WindowListTest : public QObject, public FormFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void rowsShowTitleHandleAndOwner_data();
  void rowsShowTitleHandleAndOwner();
  void windowsOfOneProcessShareTheOwner();
  void orderFollowsTheStackingOrderTopFirst();
  void hiddenAndUnmanagedWindowsAreListed();
  void ownMainWindowIsListed();
  void twoRebuildsGiveTheSameRows();
  void vanishedWindowIsSkippedAndTheRestListed();
  void ownerOfAnEndedProcessIsEmptyLaterRowsKeepTheirs();
  void emptyExecutableNameShowsUnknown();
  void noProcessServicesGiveEmptyOwnersWithoutMessage();
  void failingWalkShowsTheMessageOnceAndGoesOn();
  void commandLettersWorkOnTheGridOnceLoaded();

 private:
  Row RowAt(int row) const;
  // Whether the server stacks a's frame (or a itself) above b's.
  bool StackedAbove(quint32 a, quint32 b);
  QString HelperName() const { return QFileInfo(WindowHelper::Program()).fileName(); }
};

void WindowListTest::initTestCase() {
  QVERIFY(probe_.Connected());
}

void WindowListTest::init() {
  QVERIFY(Start());
}

void WindowListTest::cleanup() {
  PlatformSeams::Reset();
  Stop();
}

Row WindowListTest::RowAt(int row) const {
  StringGrid* grid = form_->StringGrid1;
  return {grid->Cells(0, row), grid->Cells(1, row), grid->Cells(2, row),
          dynamic_cast<const WindowClass*>(grid->Objects(0, row))};
}

bool WindowListTest::StackedAbove(quint32 a, quint32 b) {
  const auto order = probe_.RootChildrenTopFirst();
  const auto ia = std::find(order.begin(), order.end(), probe_.TopAncestor(a));
  const auto ib = std::find(order.begin(), order.end(), probe_.TopAncestor(b));
  return ia != order.end() && ib != order.end() && ia < ib;
}

void WindowListTest::rowsShowTitleHandleAndOwner_data() {
  QTest::addColumn<QByteArray>("netWmName");
  QTest::addColumn<QByteArray>("wmName");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<bool>("titled");

  QTest::newRow("titled") << QByteArray("Plain title") << QByteArray() << "Plain title" << true;
  QTest::newRow("empty title") << QByteArray() << QByteArray() << " < No window title >" << false;
  QTest::newRow("legacy Latin-1 name")
      << QByteArray() << QByteArray("Caf\xe9") << QString::fromUtf8("Caf\xc3\xa9") << true;
  const QByteArray longTitle(300, 'L');
  QTest::newRow("300 characters") << longTitle << QByteArray() << QString(254, u'L') << true;
  // 253 bytes, then a two-byte character that would end at byte 255: it is left out whole.
  const QByteArray utf8 = QByteArray(253, 'u') + "\xc3\xa9" + "tail";
  QTest::newRow("UTF-8 cut on a character boundary")
      << utf8 << QByteArray() << QString(253, u'u') << true;
}

void WindowListTest::rowsShowTitleHandleAndOwner() {
  QFETCH(QByteArray, netWmName);
  QFETCH(QByteArray, wmName);
  QFETCH(QString, shown);
  QFETCH(bool, titled);
  WindowHelper::Options options;
  if (!netWmName.isEmpty()) {
    options.netWmName = netWmName;
  }
  if (!wmName.isEmpty()) {
    options.wmName = wmName;
  }
  const quint32 window = helper_->Create(options);
  QVERIFY2(window != 0, helper_->LastAnswer().constData());
  QVERIFY(InNormalState(window));
  Rebuild();
  const int row = RowOf(window);
  QVERIFY(row >= 0);
  const Row r = RowAt(row);
  QCOMPARE(r.title, shown);
  QCOMPARE(r.handle, QString::number(window));
  // The helper runs from a full path; only its file name is shown.
  QCOMPARE(r.owner, HelperName());
  QVERIFY(r.record != nullptr);
  QCOMPARE(r.record->WindowHandle, window);
  QCOMPARE(r.record->Bitmap, titled ? &form_->Image1->Picture() : &form_->Image2->Picture());
}

void WindowListTest::windowsOfOneProcessShareTheOwner() {
  const quint32 a = helper_->CreateTitled("First of two");
  const quint32 b = helper_->CreateTitled("Second of two");
  QVERIFY(InNormalState(a) && InNormalState(b));
  Rebuild();
  QVERIFY(RowOf(a) >= 0 && RowOf(b) >= 0);
  QCOMPARE(RowAt(RowOf(a)).owner, HelperName());
  QCOMPARE(RowAt(RowOf(b)).owner, HelperName());
}

void WindowListTest::orderFollowsTheStackingOrderTopFirst() {
  const quint32 lower = helper_->CreateTitled("Made first");
  const quint32 upper = helper_->CreateTitled("Made second");
  QVERIFY(InNormalState(lower) && InNormalState(upper));
  // Each order is asked for, not left to where the manager puts a new window.
  QVERIFY(helper_->Raise(upper));
  QVERIFY(WaitFor([&] { return StackedAbove(upper, lower); }));
  Rebuild();
  QVERIFY(RowOf(upper) >= 0);
  QVERIFY(RowOf(upper) < RowOf(lower));

  QVERIFY(helper_->Raise(lower));
  QVERIFY(WaitFor([&] { return StackedAbove(lower, upper); }));
  Rebuild();
  QVERIFY(RowOf(lower) >= 0);
  QVERIFY(RowOf(lower) < RowOf(upper));

  // The whole list follows the server's stacking order: every row stands for a root child, each
  // further down than the one before. A manager may still restack its own windows (mutter does):
  // the list compared is one no restack came between.
  std::vector<quint32> order;
  QVERIFY2(WaitFor([&] {
             const std::vector<quint32> before = probe_.RootChildrenTopFirst();
             Rebuild();
             order = probe_.RootChildrenTopFirst();
             return order == before;
           }),
           "the stacking order did not hold still over a rebuild");
  std::ptrdiff_t previous = -1;
  int matched = 0;
  for (int row = 0; row < form_->StringGrid1->RowCount(); ++row) {
    const auto top =
        std::find(order.begin(), order.end(), probe_.TopAncestor(RowAt(row).handle.toUInt()));
    if (top == order.end()) {
      continue;
    }
    ++matched;
    QVERIFY2(top - order.begin() > previous, qPrintable(RowAt(row).title));
    previous = top - order.begin();
  }
  QCOMPARE(matched, form_->StringGrid1->RowCount());
}

void WindowListTest::hiddenAndUnmanagedWindowsAreListed() {
  WindowHelper::Options hidden;
  hidden.netWmName = QByteArray("Never mapped");
  hidden.mapped = false;
  WindowHelper::Options unmanaged;
  unmanaged.netWmName = QByteArray("Override redirect");
  unmanaged.overrideRedirect = true;
  const quint32 h = helper_->Create(hidden);
  const quint32 u = helper_->Create(unmanaged);
  const quint32 withdrawn = helper_->CreateTitled("Withdrawn later");
  QVERIFY(h != 0 && u != 0 && InNormalState(withdrawn));
  QVERIFY(helper_->Withdraw(withdrawn));
  QVERIFY(WaitFor([&] { return probe_.WmState(withdrawn) != IcccmState::Normal; }));
  Rebuild();
  QCOMPARE(RowAt(RowOf(h)).title, QStringLiteral("Never mapped"));
  QCOMPARE(RowAt(RowOf(u)).title, QStringLiteral("Override redirect"));
  QCOMPARE(RowAt(RowOf(withdrawn)).title, QStringLiteral("Withdrawn later"));
}

void WindowListTest::ownMainWindowIsListed() {
  Rebuild();
  const int row = RowOf(static_cast<quint32>(form_->winId()));
  QVERIFY(row >= 0);
  QCOMPARE(RowAt(row).title, SystemTexts::kFormCaption);
  QCOMPARE(RowAt(row).owner, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void WindowListTest::twoRebuildsGiveTheSameRows() {
  const quint32 steady = helper_->CreateTitled("Steady");
  QVERIFY(InNormalState(steady));
  // A manager may restack a new window a while after it took it in (kwin raises it above the
  // active one late); raised on request, it is where it stays.
  QVERIFY(helper_->Raise(steady));
  const auto formWindow = static_cast<quint32>(form_->winId());
  QVERIFY(WaitFor([&] { return StackedAbove(steady, formWindow); }));
  // Only the rows of the test's own windows (the helper's and this program's) are compared: a
  // window manager may well make a window of its own between the two rebuilds.
  const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const auto snapshot = [&] {
    QStringList rows;
    for (int row = 0; row < form_->StringGrid1->RowCount(); ++row) {
      const Row r = RowAt(row);
      if (r.owner == HelperName() || r.owner == self) {
        rows << r.title + u'|' + r.handle + u'|' + r.owner;
      }
    }
    return rows;
  };
  // The same server state gives the same rows: a pair of rebuilds that a restack of the window
  // manager's came between (kwin's restack of a new window may follow ours) is taken again.
  QStringList first;
  QStringList second;
  QVERIFY(WaitFor([&] {
    const std::vector<quint32> stackedBefore = probe_.RootChildrenTopFirst();
    Rebuild();
    first = snapshot();
    Rebuild();
    second = snapshot();
    return probe_.RootChildrenTopFirst() == stackedBefore;
  }));
  QVERIFY(first.contains(QStringLiteral("Window Manager|%1|%2").arg(form_->winId()).arg(self)));
  QVERIFY(first.size() > 1);
  if (second != first) {
    qWarning() << "first:" << first << "second:" << second;
  }
  QCOMPARE(second, first);
  // Every row carries a record and non-empty title and handle texts; no trailing empty row.
  for (int row = 0; row < form_->StringGrid1->RowCount(); ++row) {
    QVERIFY(RowAt(row).record != nullptr);
    QVERIFY(!RowAt(row).title.isEmpty());
    QVERIFY(!RowAt(row).handle.isEmpty());
  }
  QCOMPARE(form_->StringGrid1->Row(), 0);
  QVERIFY(!form_->ListUpdating());
}

void WindowListTest::vanishedWindowIsSkippedAndTheRestListed() {
  const quint32 below = helper_->CreateTitled("Below the vanishing one");
  const quint32 vanishing = helper_->CreateTitled("Vanishing");
  const quint32 above = helper_->CreateTitled("Above the vanishing one");
  QVERIFY(InNormalState(below) && InNormalState(vanishing) && InNormalState(above));
  // Stacked in that order on request, whatever the manager does with new windows.
  QVERIFY(helper_->Raise(vanishing) && helper_->Raise(above));
  QVERIFY(
      WaitFor([&] { return StackedAbove(above, vanishing) && StackedAbove(vanishing, below); }));
  bool destroyed = false;
  PlatformSeams::Get().beforeEnumCallback = [&](HWND window) {
    if (window == vanishing && !destroyed) {
      destroyed = helper_->Destroy(vanishing);
    }
  };
  Rebuild();
  QVERIFY(destroyed);
  QCOMPARE(RowOf(vanishing), -1);
  QVERIFY(RowOf(above) >= 0);
  QVERIFY(RowOf(below) > RowOf(above));
  QCOMPARE(RowAt(RowOf(below)).title, QStringLiteral("Below the vanishing one"));
}

void WindowListTest::ownerOfAnEndedProcessIsEmptyLaterRowsKeepTheirs() {
  // A second helper leaves its window behind when it ends, so the window outlives its process.
  const quint32 later = helper_->CreateTitled("Made before the orphan");
  QVERIFY(InNormalState(later));
  auto ending = std::make_unique<WindowHelper>();
  QVERIFY(ending->Started());
  const quint32 orphan = ending->CreateTitled("Orphan");
  QVERIFY(orphan != 0);
  // Kept by the server beyond its helper, so the test has to take it away, whatever happens.
  const ScopeExit removeOrphan([&] { probe_.KillClient(orphan); });
  QVERIFY(InNormalState(orphan));
  // Above the other window whatever the manager does with a new one: the rows after it count.
  QVERIFY(ending->Raise(orphan));
  QVERIFY(WaitFor([&] { return StackedAbove(orphan, later); }));
  const QByteArray selection = "QUANDREL_TEST_ENDING_" + QByteArray::number(ending->Pid());
  QVERIFY(ending->Own(orphan, selection));
  QCOMPARE(probe_.SelectionOwner(selection.constData()), orphan);
  QVERIFY(ending->Command("retain").startsWith("ok"));
  ending.reset();
  // The server drops the helper's selection as it handles the helper's end, in the same step in
  // which it would destroy a window it failed to keep.
  QVERIFY(WaitFor([&] { return probe_.SelectionOwner(selection.constData()) == 0; }));
  QVERIFY(probe_.Exists(orphan));
  Rebuild();
  const int row = RowOf(orphan);
  QVERIFY(row >= 0);
  QCOMPARE(RowAt(row).title, QStringLiteral("Orphan"));
  QCOMPARE(RowAt(row).owner, QString());
  QVERIFY(RowOf(later) > row);
  QCOMPARE(RowAt(RowOf(later)).owner, HelperName());
}

void WindowListTest::emptyExecutableNameShowsUnknown() {
  const quint32 window = helper_->CreateTitled("Nameless owner");
  QVERIFY(InNormalState(window));
  const DWORD pid = static_cast<DWORD>(helper_->Pid());
  PlatformSeams::Get().processNameOverride = [pid](DWORD process) -> std::optional<std::string> {
    if (process == pid) {
      return std::string();
    }
    return std::nullopt;
  };
  Rebuild();
  // "< Unknown >" holds no path separator, so the trimming keeps it whole.
  QCOMPARE(RowAt(RowOf(window)).owner, QStringLiteral("< Unknown >"));
}

void WindowListTest::noProcessServicesGiveEmptyOwnersWithoutMessage() {
  QVERIFY(InNormalState(helper_->CreateTitled("No services")));
  PlatformSeams::Get().processServicesMissing = true;
  ModalBoxCatcher watcher(Qt::Key_Return);
  Rebuild();
  QVERIFY(form_->StringGrid1->RowCount() > 1);
  for (int row = 0; row < form_->StringGrid1->RowCount(); ++row) {
    QCOMPARE(RowAt(row).owner, QString());
  }
  QCOMPARE(watcher.Count(), 0);
}

void WindowListTest::failingWalkShowsTheMessageOnceAndGoesOn() {
  const quint32 window = helper_->CreateTitled("Walk fails for me");
  QVERIFY(InNormalState(window));
  // The walk for this one window fails; its owner stays empty and the others are found.
  PlatformSeams::Get().beforeEnumCallback = [window](HWND listed) {
    if (listed == window) {
      PlatformSeams::Get().nextSnapshotWalk = [] { throw std::bad_alloc(); };
    }
  };
  ModalBoxCatcher watcher(Qt::Key_Return);
  Rebuild();
  QCOMPARE(watcher.Count(), 1);
  QCOMPARE(watcher.Texts().value(0),
           QStringLiteral("Can not determine executable name for this process"));
  QCOMPARE(watcher.Captions().value(0), SystemTexts::kApplicationTitle);
  QCOMPARE(RowAt(RowOf(window)).owner, QString());
  const int own = RowOf(static_cast<quint32>(form_->winId()));
  QCOMPARE(RowAt(own).owner, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void WindowListTest::commandLettersWorkOnTheGridOnceLoaded() {
  const quint32 window = helper_->CreateTitled("Lettered");
  QVERIFY(InNormalState(window));
  QTest::keyClick(form_->StringGrid1, Qt::Key_W);
  QVERIFY(!form_->ListUpdating());
  form_->StringGrid1->SetRow(RowOf(window));
  form_->StringGrid1->setFocus();
  QTest::keyClick(form_->StringGrid1, Qt::Key_N);
  QVERIFY(WaitFor([&] { return probe_.WmState(window) == IcccmState::Iconic; }));
}

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationName(SystemTexts::kApplicationTitle);
  WindowListTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "WindowListTest.moc"
