#include "CommandsContract.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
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

const char* CommandOption(FormCommand command) {
  switch (command) {
    case FormCommand::Show:
      return "--show";
    case FormCommand::Minimize:
      return "--minimize";
    case FormCommand::Close:
      return "--close";
    case FormCommand::Move:
      return "--move";
  }
  return "?";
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

QuandrelRun CommandsContract::CommandLine(const QStringList& arguments) const {
  return QuandrelRun(arguments, desktop_.CommandLineRun()->environment);
}

quint32 CommandsContract::ListedHandle(const QString& title, quint32* highest) const {
  // The form has listed the window already: the desktop has taken it in, and one run sees it.
  const QuandrelRun list = CommandLine({QStringLiteral("--list"), QStringLiteral("--json")});
  if (list.Status() != ExitStatus::kDone) {
    qWarning("--list --json ended with %d: %s", list.Status(), list.Err().constData());
    return 0;
  }
  if (highest != nullptr) {
    *highest = 0;
    for (const QJsonValue& value : QJsonDocument::fromJson(list.Out()).array()) {
      *highest =
          std::max(*highest, static_cast<quint32>(value[QStringLiteral("handle")].toInteger()));
    }
  }
  const auto handle = static_cast<quint32>(
      QuandrelRun::RecordTitled(list.Out(), title)[QStringLiteral("handle")].toInteger());
  if (handle == 0) qWarning("%s is not in %s", qPrintable(title), list.Out().constData());
  return handle;
}

QuandrelRun CommandsContract::RunCommandLine(FormCommand command, quint32 handle,
                                             const QPoint& to) const {
  QStringList arguments{QString::fromLatin1(CommandOption(command)), QString::number(handle)};
  if (command == FormCommand::Move) arguments << QString::number(to.x()) << QString::number(to.y());
  return CommandLine(arguments);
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
  if (!desktop_.CommandLineRun()) return;
  const Via line = Via::kCommandLine;
  QTest::newRow("--show") << FormCommand::Show << line << none << false;
  if (TestDesktop::Listed(table, FormCommand::Minimize).effect == Effect::kMinimized) {
    QTest::newRow("--show on a minimized window") << FormCommand::Show << line << none << true;
  }
  QTest::newRow("--minimize") << FormCommand::Minimize << line << none << false;
  QTest::newRow("--close") << FormCommand::Close << line << none << false;
  QTest::newRow("--move on the screen") << FormCommand::Move << line << QPoint(37, 52) << false;
  QTest::newRow("--move partly left of the screen")
      << FormCommand::Move << line << QPoint(-5, 10) << false;
  if (table.movesFarOffTheScreen) {
    QTest::newRow("--move partly off the screen")
        << FormCommand::Move << line << QPoint(-150, 600) << false;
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
  const bool commandLine = via == Via::kCommandLine;
  quint32 handle = 0;
  if (commandLine) {
    // Where each run numbers the windows anew, this run and the command's number the same
    // windows alike: nothing comes or goes between them, nor is any window raised (GNOME Shell's
    // list, which the numbers follow, is in stacking order; sway's and KWin's, in the order the
    // compositor announced the windows). A window of another program mapped or stacked between
    // the two runs would make the number name another window; the test's desktop has none.
    handle = ListedHandle(title);
    QVERIFY(handle != 0);
  }
  const qint64 mark = desktop_.Mark();

  ModalBoxCatcher boxes;
  SetLastError(ERROR_SUCCESS);
  if (commandLine) {
    const QuandrelRun run = RunCommandLine(command, handle, to);
    QVERIFY2(run.Status() == TestDesktop::CommandLineStatus(outcome, false),
             qPrintable(QStringLiteral("status %1: %2")
                            .arg(run.Status())
                            .arg(QString::fromLocal8Bit(run.Err()))));
    // The form shows nothing for a command it was not given.
    CheckBoxes(boxes, Outcome{});
  } else {
    QVERIFY(Run(via, command, to));
    if (outcome.lastError) {
      QCOMPARE(static_cast<unsigned long>(GetLastError()), *outcome.lastError);
    }
    CheckBoxes(boxes, outcome);
  }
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
      // Close rebuilds the list and selects the row above; Minimize keeps it, as the command
      // line leaves the form.
      if (command == FormCommand::Close && !commandLine) {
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
      // The witness sees the test's own connection, not the command line's.
      if (!commandLine) CheckNoWindowRequests(mark);
      // The window in front shown through the form: whatever the command did has happened.
      QVERIFY(Barrier(frontTitle, front));
      QCOMPARE(desktop_.Frame(target), before);
      QVERIFY(!desktop_.Minimized(target));
      QVERIFY(shown_.RowTitled(title) >= 0);
      break;
  }
  // The fields keep their texts, whatever the command did.
  if (command == FormCommand::Move && !commandLine) {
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
  if (!desktop_.CommandLineRun()) return;
  QTest::newRow("--show") << FormCommand::Show << Via::kCommandLine;
  QTest::newRow("--minimize") << FormCommand::Minimize << Via::kCommandLine;
  QTest::newRow("--close") << FormCommand::Close << Via::kCommandLine;
  QTest::newRow("--move") << FormCommand::Move << Via::kCommandLine;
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
  const bool commandLine = via == Via::kCommandLine;
  quint32 handle = 0;
  if (commandLine) {
    quint32 highest = 0;
    handle = ListedHandle(title, &highest);
    QVERIFY(handle != 0);
    // Where each run numbers the windows anew, a window closed has no number in the next run:
    // the one it had names no window there only while it is past every other window's (the next
    // run numbers the same others alike, one fewer). The window made last has it where the
    // compositor announces the newest window last (KWin); sway announces it first, and GNOME
    // Shell's list is top of the stacking order first: there it has number 1, which names the
    // bystander in the next run. The number past every other window's is the closed window's
    // equivalent on each of them.
    if (desktop_.CommandLineRun()->handlesPerRun) handle = highest;
  }
  QVERIFY(desktop_.Close(window));
  const Outcome& outcome = TestDesktop::Closed(desktop_.Can(), command);
  const qint64 mark = desktop_.Mark();

  ModalBoxCatcher boxes;
  SetLastError(ERROR_SUCCESS);
  if (commandLine) {
    const QuandrelRun run = RunCommandLine(command, handle, QPoint(10, 20));
    QCOMPARE(run.Status(), TestDesktop::CommandLineStatus(outcome, true));
    QCOMPARE(run.Err(), "Quandrel: window " + QByteArray::number(handle) + " does not exist.\n");
    CheckBoxes(boxes, Outcome{});
  } else {
    QVERIFY(Run(via, command, QPoint(10, 20)));
    // Told gone, even where nothing is shown.
    if (outcome.lastError) {
      QCOMPARE(static_cast<unsigned long>(GetLastError()), *outcome.lastError);
    }
    CheckBoxes(boxes, outcome);
    // Nothing asked of any window in its place.
    CheckNoWindowRequests(mark);
  }
  if (commandLine) {
    // The form was given nothing: its list stays as it was.
    QCOMPARE(shown_.Column(1), handles);
    QCOMPARE(grid->Row(), row);
  } else if (outcome.effect == Effect::kDropped) {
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
  QCOMPARE(boxes.Count(), outcome.box == Box::kNone || commandLine ? 0 : 1);
}
