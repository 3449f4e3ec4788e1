#include "CommandsContract.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <optional>

#include "ModalBoxCatcher.h"
#include "Settled.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "platform/WinApi.h"
#include "testhide/TForm1.h"

namespace {

using Effect = TestDesktop::Effect;
using Box = TestDesktop::Box;
using Outcome = TestDesktop::Outcome;

const char* CommandName(FormCommand command) {
  switch (command) {
    case FormCommand::Show:
      return "Show";
    case FormCommand::Minimize:
      return "Minimize";
    case FormCommand::Close:
      return "Close";
    case FormCommand::Move:
      return "Move";
  }
  return "?";
}

QString Describe(const std::optional<QRect>& rect) {
  if (!rect) return QStringLiteral("no frame");
  return QStringLiteral("%1,%2 %3x%4")
      .arg(rect->x())
      .arg(rect->y())
      .arg(rect->width())
      .arg(rect->height());
}

}  // namespace

CommandsContract::CommandsContract(TestDesktop& desktop) : desktop_(desktop) {}

void CommandsContract::initTestCase() {
  // The simple message box is captioned with the application's title.
  QApplication::setApplicationName(SystemTexts::kApplicationTitle);
  // One form for the whole run, as the user has, its list rebuilt by every row. Qt 6.4's Wayland
  // client can abort in its event thread when a window goes while a frame callback of its is
  // being handled; a form per row made that twenty times as likely.
  QVERIFY(shown_.Show());
  QVERIFY2(desktop_.FormShown(), "the desktop did not take the form in");
}

void CommandsContract::cleanupTestCase() {
  shown_.Close();
}

void CommandsContract::init() {
  QVERIFY(desktop_.Start());
}

void CommandsContract::cleanup() {
  desktop_.Stop();
}

bool CommandsContract::Select(const QString& title) {
  const bool listed = WaitFor([&] {
    shown_.Rebuild();
    return shown_.RowTitled(title) >= 0;
  });
  if (!listed) {
    qWarning("%s is not listed", qPrintable(title));
    return false;
  }
  shown_.Form()->StringGrid1->SetRow(shown_.RowTitled(title));
  return shown_.Form()->StringGrid1->Row() == shown_.RowTitled(title);
}

bool CommandsContract::Run(Via via, FormCommand command, const QPoint& to) {
  if (via == Via::kButton) {
    FormCommands::Run(*shown_.Form(), command, to);
    return true;
  }
  StringGrid* grid = shown_.Form()->StringGrid1;
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->CellRect(1, grid->Row()).center());
  QMenu* menu = nullptr;
  if (!WaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
      })) {
    qWarning("the popup menu did not open");
    return false;
  }
  const QString item =
      command == FormCommand::Show ? SystemTexts::kShowItem : SystemTexts::kCloseItem;
  for (QAction* action : menu->actions()) {
    if (action->text() == item) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return true;
    }
  }
  qWarning("no popup item %s", qPrintable(item));
  return false;
}

void CommandsContract::CheckBoxes(const ModalBoxCatcher& boxes, const Outcome& outcome) {
  // A box is modal: it has come and gone by the time the command returns, if it came at all.
  if (outcome.box == Box::kNone) {
    QVERIFY2(boxes.Count() == 0, qPrintable(boxes.Texts().join(u'|')));
    return;
  }
  QCOMPARE(boxes.Count(), 1);
  const ModalBoxCatcher::Box& box = boxes.Boxes().front();
  if (outcome.box == Box::kClose) {
    QCOMPARE(box.text, SystemTexts::CloseMessage(outcome.closeCode));
    QCOMPARE(box.caption, SystemTexts::kApplicationTitle);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
  } else {
    QCOMPARE(box.text, SystemTexts::kMoveMessage);
    QCOMPARE(box.caption, SystemTexts::kErrorCaption);
    QCOMPARE(box.icon, QMessageBox::Critical);
  }
  QVERIFY(box.okPressed);
}

void CommandsContract::CheckNoWindowRequests(qint64 mark) {
  const std::optional<QList<QByteArray>> requests = desktop_.WindowRequestsSince(mark);
  if (requests) QCOMPARE(*requests, QList<QByteArray>{});
}

bool CommandsContract::Barrier(const QString& title, int window) {
  if (!Select(title)) return false;
  FormCommands::Run(*shown_.Form(), FormCommand::Show);
  if (!WaitFor([&] { return desktop_.Active(window); })) {
    qWarning("%s did not become active", qPrintable(title));
    return false;
  }
  return true;
}

void CommandsContract::getWindowsListsTheWindow() {
  const QString title = QStringLiteral("Listed by Get Windows");
  QVERIFY(desktop_.Make(title.toUtf8()) != 0);
  QVERIFY(Select(title));
  const int row = shown_.RowTitled(title);
  bool number = false;
  QVERIFY(shown_.Form()->StringGrid1->Cells(1, row).toUInt(&number) > 0 && number);
  QCOMPARE(shown_.Form()->StringGrid1->Cells(2, row), desktop_.Owner());
  // The program's own window is a window of the desktop like any other.
  QVERIFY(shown_.RowTitled(SystemTexts::kFormCaption) >= 0);
  QVERIFY(shown_.Form()->WindowOps->PanelEnabled());
}

void CommandsContract::commandOnAListedWindow_data() {
  QTest::addColumn<FormCommand>("command");
  QTest::addColumn<Via>("via");
  QTest::addColumn<QPoint>("to");
  // Minimized before the command (where the desktop minimizes).
  QTest::addColumn<bool>("minimizedFirst");
  const TestDesktop::Table& table = desktop_.Can();
  const QPoint none;
  QTest::newRow("Show") << FormCommand::Show << Via::kButton << none << false;
  if (TestDesktop::Listed(table, FormCommand::Minimize).effect == Effect::kMinimized) {
    QTest::newRow("Show on a minimized window")
        << FormCommand::Show << Via::kButton << none << true;
  }
  QTest::newRow("Minimize") << FormCommand::Minimize << Via::kButton << none << false;
  QTest::newRow("Close") << FormCommand::Close << Via::kButton << none << false;
  if (table.popupMenu) {
    QTest::newRow("Show in the popup menu") << FormCommand::Show << Via::kPopup << none << false;
    QTest::newRow("Close in the popup menu") << FormCommand::Close << Via::kPopup << none << false;
  }
  QTest::newRow("Move on the screen")
      << FormCommand::Move << Via::kButton << QPoint(37, 52) << false;
  QTest::newRow("Move partly left of the screen")
      << FormCommand::Move << Via::kButton << QPoint(-5, 10) << false;
  if (table.movesFarOffTheScreen) {
    QTest::newRow("Move partly off the screen")
        << FormCommand::Move << Via::kButton << QPoint(-150, 600) << false;
  }
}

void CommandsContract::commandOnAListedWindow() {
  QFETCH(FormCommand, command);
  QFETCH(Via, via);
  QFETCH(QPoint, to);
  QFETCH(bool, minimizedFirst);
  const QString title =
      QStringLiteral("Target of %1").arg(QString::fromLatin1(CommandName(command)));
  const QString frontTitle = QStringLiteral("In front of the target");
  const int target = desktop_.Make(title.toUtf8());
  const int front = desktop_.Make(frontTitle.toUtf8());
  QVERIFY(target != 0 && front != 0);
  QVERIFY(desktop_.Activate(front));
  QVERIFY(WaitFor([&] { return desktop_.Active(front); }));
  QVERIFY(Select(title));
  const std::optional<QRect> before =
      Settled<QRect>([&] { return desktop_.Frame(target); }, [&] { return desktop_.RoundTrip(); });
  QVERIFY2(before.has_value(), "the window's frame did not come to rest");
  if (minimizedFirst) {
    FormCommands::Run(*shown_.Form(), FormCommand::Minimize);
    QVERIFY(WaitFor([&] { return desktop_.Minimized(target); }));
  }
  StringGrid* grid = shown_.Form()->StringGrid1;
  const int row = grid->Row();
  const QStringList handles = shown_.Column(1);
  const Outcome& outcome = TestDesktop::Listed(desktop_.Can(), command);
  const qint64 mark = desktop_.Mark();

  ModalBoxCatcher boxes;
  SetLastError(ERROR_SUCCESS);
  QVERIFY(Run(via, command, to));
  if (outcome.lastError) QCOMPARE(static_cast<unsigned long>(GetLastError()), *outcome.lastError);
  CheckBoxes(boxes, outcome);
  if (QTest::currentTestFailed()) return;

  if (minimizedFirst) {
    // Shown, it stays minimized: once the window in front is shown after it, the desktop has done
    // whatever the first Show did.
    QVERIFY(Barrier(frontTitle, front));
    QVERIFY(desktop_.Minimized(target));
    QVERIFY(shown_.RowTitled(title) >= 0);
    return;
  }
  switch (outcome.effect) {
    case Effect::kActivated:
      QVERIFY(WaitFor([&] { return desktop_.Active(target); }));
      QVERIFY(!desktop_.Minimized(target));
      QCOMPARE(grid->Row(), row);
      break;
    case Effect::kMinimized:
      QVERIFY(WaitFor([&] { return desktop_.Minimized(target); }));
      // Close rebuilds the list and selects the row above; Minimize keeps it.
      if (command == FormCommand::Close) {
        QCOMPARE(grid->Row(), std::max(row - 1, 0));
        QVERIFY(!shown_.Form()->ListUpdating());
      } else {
        QCOMPARE(grid->Row(), row);
      }
      // Minimized, not closed: the window is still there and listed; the other one is as it was.
      shown_.Rebuild();
      QVERIFY(shown_.RowTitled(title) >= 0);
      QVERIFY(desktop_.Minimized(target));
      QVERIFY(!desktop_.Minimized(front));
      break;
    case Effect::kMoved: {
      std::optional<QRect> outer;
      const QPoint landing = desktop_.Landing(to);
      QVERIFY2(WaitFor([&] {
                 outer = desktop_.Frame(target);
                 return outer && outer->topLeft() == landing;
               }),
               qPrintable(Describe(outer)));
      QCOMPARE(outer->size(), before->size());
      QCOMPARE(grid->Row(), row);
      break;
    }
    case Effect::kNothing:
    case Effect::kDropped:
      QCOMPARE(shown_.Column(1), handles);
      QCOMPARE(grid->Row(), row);
      CheckNoWindowRequests(mark);
      // The window in front shown through the form: whatever the command did has happened.
      QVERIFY(Barrier(frontTitle, front));
      QCOMPARE(desktop_.Frame(target), before);
      QVERIFY(!desktop_.Minimized(target));
      QVERIFY(shown_.RowTitled(title) >= 0);
      break;
  }
  // The fields keep their texts, whatever the command did.
  if (command == FormCommand::Move) {
    QCOMPARE(shown_.Form()->Xpos->text(), QString::number(to.x()));
    QCOMPARE(shown_.Form()->YPos->text(), QString::number(to.y()));
  }
}

void CommandsContract::commandOnAClosedWindow_data() {
  QTest::addColumn<FormCommand>("command");
  QTest::addColumn<Via>("via");
  QTest::newRow("Show") << FormCommand::Show << Via::kButton;
  QTest::newRow("Minimize") << FormCommand::Minimize << Via::kButton;
  QTest::newRow("Close") << FormCommand::Close << Via::kButton;
  QTest::newRow("Move") << FormCommand::Move << Via::kButton;
  if (desktop_.Can().popupMenu) {
    QTest::newRow("Show in the popup menu") << FormCommand::Show << Via::kPopup;
    QTest::newRow("Close in the popup menu") << FormCommand::Close << Via::kPopup;
  }
}

void CommandsContract::commandOnAClosedWindow() {
  QFETCH(FormCommand, command);
  QFETCH(Via, via);
  const QString title = QStringLiteral("Gone before the command");
  const QString bystanderTitle = QStringLiteral("Stays");
  const int bystander = desktop_.Make(bystanderTitle.toUtf8());
  const int window = desktop_.Make(title.toUtf8());
  QVERIFY(bystander != 0 && window != 0);
  QVERIFY(Select(title));
  StringGrid* grid = shown_.Form()->StringGrid1;
  const int row = grid->Row();
  const QStringList handles = shown_.Column(1);
  QVERIFY(desktop_.Close(window));
  const Outcome& outcome = TestDesktop::Closed(desktop_.Can(), command);
  const qint64 mark = desktop_.Mark();

  ModalBoxCatcher boxes;
  SetLastError(ERROR_SUCCESS);
  QVERIFY(Run(via, command, QPoint(10, 20)));
  // Told gone, even where nothing is shown.
  if (outcome.lastError) QCOMPARE(static_cast<unsigned long>(GetLastError()), *outcome.lastError);
  CheckBoxes(boxes, outcome);
  // Nothing asked of any window in its place.
  CheckNoWindowRequests(mark);
  if (outcome.effect == Effect::kDropped) {
    QCOMPARE(shown_.RowTitled(title), -1);
  } else {
    QCOMPARE(outcome.effect, Effect::kNothing);
    // The list stays as it was.
    QCOMPARE(shown_.Column(1), handles);
    QCOMPARE(grid->Row(), row);
    QCOMPARE(shown_.RowTitled(title), row);
  }
  // The other window stays as it was, once the desktop has done whatever the command asked.
  QVERIFY(Barrier(bystanderTitle, bystander));
  QVERIFY(!desktop_.Minimized(bystander));
  QCOMPARE(boxes.Count(), outcome.box == Box::kNone ? 0 : 1);
}
