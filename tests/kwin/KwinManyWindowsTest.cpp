// Thousands of windows on a headless KWin of the test's own, made by the Wayland-native helper:
// every one listed by the window services, top of KWin's stacking order first, at counts whose
// stacking order no single Wayland message can carry, and the connection kept all along. One KWin
// for the whole test (the process keeps the session bus it first connected to), the windows of
// each row added to those of the row before.

#include <QCoreApplication>
#include <QtTest>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PrivateKwin.h"
#include "Wait.h"
#include "WlWindowHelper.h"
#include "platform/wayland/kwin/KwinBackend.h"
#include "platform/wayland/kwin/KwinWindows.h"

namespace {

constexpr int kBatch = 50;

std::string TitleOf(int number) {
  return "Many " + std::to_string(number);
}

// The titles the backend lists, top first; a window gone meanwhile leaves an empty title.
std::vector<std::string> Listed(KwinBackend& backend) {
  std::vector<std::string> titles;
  std::vector<HWND> handles;
  if (!backend.List([&](HWND window) {
        handles.push_back(window);
        return true;
      })) {
    return titles;
  }
  for (const HWND window : handles) {
    std::string title;
    backend.Title(window, 255, title);
    titles.push_back(title);
  }
  return titles;
}

// The handle of the listed window titled so; 0 when none is.
HWND HandleOf(KwinBackend& backend, const std::string& wanted) {
  HWND found = 0;
  backend.List([&](HWND window) {
    std::string title;
    backend.Title(window, 255, title);
    if (title == wanted) found = window;
    return found == 0;
  });
  return found;
}

std::size_t KwinCount() {
  std::unique_ptr<KwinWindows> windows = KwinWindows::Open();
  return windows ? windows->Handles().size() : 0;
}

}  // namespace

class KwinManyWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void everyWindowIsListedTopFirst_data();
  void everyWindowIsListedTopFirst();
  void cleanupTestCase();

 private:
  std::unique_ptr<PrivateKwin> kwin_;
  std::unique_ptr<WlWindowHelper> helper_;
  int made_ = 0;
};

void KwinManyWindowsTest::initTestCase() {
  kwin_ = std::make_unique<PrivateKwin>();
  QVERIFY2(kwin_->Ready(), qPrintable(kwin_->Error()));
  kwin_->Enter();
  helper_ = std::make_unique<WlWindowHelper>();
  QVERIFY(helper_->Started());
}

void KwinManyWindowsTest::cleanupTestCase() {
  helper_.reset();
  kwin_.reset();
}

void KwinManyWindowsTest::everyWindowIsListedTopFirst_data() {
  QTest::addColumn<int>("count");
  QTest::newRow("300") << 300;
  QTest::newRow("2000") << 2000;
}

void KwinManyWindowsTest::everyWindowIsListedTopFirst() {
  QFETCH(int, count);
  while (made_ < count) {
    const int batch = std::min(kBatch, count - made_);
    const QByteArray answer =
        helper_->Command("createmany " + QByteArray::number(batch) + " Many%20");
    QVERIFY2(answer.startsWith("ok "), helper_->LastAnswer().constData());
    made_ += batch;
  }
  QVERIFY(WaitFor([&] { return KwinCount() == static_cast<std::size_t>(count); }, ScaledMs(60000)));

  std::unique_ptr<KwinWindows> windows = KwinWindows::Open();
  QVERIFY(windows);
  KwinBackend backend(std::move(windows));
  const std::vector<std::string> titles = Listed(backend);
  QCOMPARE(titles.size(), static_cast<std::size_t>(count));
  std::set<std::string> expected;
  for (int i = 1; i <= count; ++i) expected.insert(TitleOf(i));
  QVERIFY(std::set<std::string>(titles.begin(), titles.end()) == expected);

  // Raised in turn, each comes first and the one raised before second: KWin's stacking order,
  // not the activation alone.
  const std::string middle = TitleOf(count / 2);
  const std::string first = TitleOf(1);
  for (const std::string& raised : {middle, first}) {
    const HWND window = HandleOf(backend, raised);
    QVERIFY(window != 0);
    bool wasVisible = false;
    QCOMPARE(backend.Show(window, wasVisible), WindowBackend::Outcome::kDone);
    QVERIFY2(WaitFor([&] { return Listed(backend).front() == raised; }, ScaledMs(30000)),
             raised.c_str());
  }
  const std::vector<std::string> after = Listed(backend);
  QCOMPARE(after.size(), static_cast<std::size_t>(count));
  QCOMPARE(after[0], first);
  QCOMPARE(after[1], middle);
}

QTEST_GUILESS_MAIN(KwinManyWindowsTest)
#include "KwinManyWindowsTest.moc"
