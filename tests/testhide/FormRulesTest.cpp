// The form's rules that need no desktop, on a desktop made of a table (FakeDesktop) and Qt's
// offscreen platform: the grid after Get Windows from a known list (the placeholder title and
// its mark among them), the row Close selects, and a refused command keeping the list and the
// selection.

#include <unistd.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QtTest>
#include <string>

#include "FakeDesktop.h"
#include "FormCommands.h"
#include "ModalBoxCatcher.h"
#include "ShownForm.h"
#include "SystemTexts.h"
#include "components/TApplication.h"
#include "testhide/TForm1.h"
#include "testhide/WindowClass.h"

namespace {

DWORD Self() {
  return static_cast<DWORD>(::getpid());
}

}  // namespace

class FormRulesTest : public QObject {
  Q_OBJECT

 public:
  explicit FormRulesTest(FakeDesktop& desktop) : desktop_(desktop) {}

 private slots:
  void init();
  void cleanup();
  void getWindowsListsTheDesktopsWindowsInItsOrder();
  void closeSelectsTheRowAbove_data();
  void closeSelectsTheRowAbove();
  void refusedCloseKeepsTheListAndTheSelection_data();
  void refusedCloseKeepsTheListAndTheSelection();

 private:
  StringGrid& Grid() { return *shown_.Form()->StringGrid1; }

  FakeDesktop& desktop_;
  ShownForm shown_;
};

void FormRulesTest::init() {
  desktop_.windows.clear();
  desktop_.minimizeConfirmed = WindowBackend::Outcome::kDone;
  QVERIFY(shown_.Show());
}

void FormRulesTest::cleanup() {
  shown_.Close();
}

void FormRulesTest::getWindowsListsTheDesktopsWindowsInItsOrder() {
  const std::string accented = "Fen\xc3\xaatre \xe2\x80\x94 \xe7\xaa\x93";
  // Added last is on top: the list reads from the top down.
  const HWND longTitle = desktop_.Add(std::string(300, 'w'), Self());
  const HWND accentedTitle = desktop_.Add(accented, Self());
  const HWND untitled = desktop_.Add(std::string(), Self());
  const HWND plain = desktop_.Add("Plain", Self());
  QVERIFY(!shown_.Form()->WindowOps->PanelEnabled());
  shown_.Rebuild();
  QVERIFY(shown_.Form()->WindowOps->PanelEnabled());
  QCOMPARE(shown_.Column(0),
           (QStringList{QStringLiteral("Plain"), QStringLiteral(" < No window title >"),
                        QString::fromStdString(accented), QString(254, QLatin1Char('w'))}));
  QCOMPARE(shown_.Column(1),
           (QStringList{QString::number(plain), QString::number(untitled),
                        QString::number(accentedTitle), QString::number(longTitle)}));
  const QString owner = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  QCOMPARE(shown_.Column(2), QStringList(4, owner));
  // The placeholder has the key's mark, every title the ball's.
  for (int row = 0; row < 4; ++row) {
    const auto* record = dynamic_cast<const WindowClass*>(Grid().Objects(0, row));
    QVERIFY(record != nullptr);
    const TImage* mark = row == 1 ? shown_.Form()->Image2 : shown_.Form()->Image1;
    QCOMPARE(record->Bitmap, &mark->Picture());
    QCOMPARE(record->MarkName, mark->accessibleName());
  }
  // The first row selected, the focus on the grid.
  QCOMPARE(Grid().Row(), 0);
  QVERIFY(!shown_.Form()->ListUpdating());
}

void FormRulesTest::closeSelectsTheRowAbove_data() {
  QTest::addColumn<int>("windows");
  QTest::addColumn<int>("selected");
  // Windows that close meanwhile, from the top.
  QTest::addColumn<int>("closing");
  QTest::addColumn<int>("expected");
  QTest::newRow("a row below the first") << 4 << 2 << 0 << 1;
  QTest::newRow("the first row") << 4 << 0 << 0 << 0;
  QTest::newRow("the last row") << 4 << 3 << 0 << 2;
  QTest::newRow("the list ends above the row") << 5 << 4 << 3 << 1;
}

void FormRulesTest::closeSelectsTheRowAbove() {
  QFETCH(int, windows);
  QFETCH(int, selected);
  QFETCH(int, closing);
  QFETCH(int, expected);
  std::vector<HWND> made;
  for (int i = 0; i < windows; ++i) {
    made.insert(made.begin(), desktop_.Add("Window " + std::to_string(i), Self()));
  }
  shown_.Rebuild();
  Grid().SetRow(selected);
  const HWND target = made[static_cast<std::size_t>(selected)];
  for (int i = 0; i < closing; ++i) desktop_.Remove(made[static_cast<std::size_t>(i)]);
  ModalBoxCatcher boxes;
  FormCommands::Run(*shown_.Form(), FormCommand::Close);
  QCOMPARE(boxes.Count(), 0);
  QVERIFY(desktop_.Find(target)->iconic);
  // Rebuilt: the closed windows are gone from the list.
  QCOMPARE(Grid().RowCount(), windows - closing);
  QCOMPARE(Grid().Row(), expected);
  QVERIFY(!shown_.Form()->ListUpdating());
}

void FormRulesTest::refusedCloseKeepsTheListAndTheSelection_data() {
  QTest::addColumn<WindowBackend::Outcome>("outcome");
  QTest::addColumn<unsigned long>("code");
  QTest::newRow("refused for this window")
      << WindowBackend::Outcome::kRefused << static_cast<unsigned long>(ERROR_ACCESS_DENIED);
  QTest::newRow("no minimize at all") << WindowBackend::Outcome::kNotOffered
                                      << static_cast<unsigned long>(ERROR_CALL_NOT_IMPLEMENTED);
}

void FormRulesTest::refusedCloseKeepsTheListAndTheSelection() {
  QFETCH(WindowBackend::Outcome, outcome);
  QFETCH(unsigned long, code);
  desktop_.Add("Below", Self());
  const HWND target = desktop_.Add("Kept", Self());
  desktop_.Add("Above", Self());
  shown_.Rebuild();
  Grid().SetRow(1);
  const QStringList handles = shown_.Column(1);
  // Made after the rebuild: a rebuild would list it.
  desktop_.Add("Made later", Self());
  desktop_.minimizeConfirmed = outcome;
  ModalBoxCatcher boxes;
  FormCommands::Run(*shown_.Form(), FormCommand::Close);
  QCOMPARE(boxes.Texts(), QStringList{SystemTexts::CloseMessage(code)});
  QCOMPARE(shown_.Column(1), handles);
  QCOMPARE(Grid().Row(), 1);
  QVERIFY(!desktop_.Find(target)->iconic);
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before anything asks for the desktop.
  FakeDesktop& desktop = FakeDesktop::Install();
  TApplication application(argc, argv);
  TApplication::setApplicationName(SystemTexts::kApplicationTitle);
  FormRulesTest test(desktop);
  return QTest::qExec(&test, argc, argv);
}

#include "FormRulesTest.moc"
