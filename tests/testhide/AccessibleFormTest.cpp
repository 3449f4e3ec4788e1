// The main form as assistive technology reads it: every button, the coordinate fields, the panels
// and the header sections by name, nothing that is not on the screen, the window list's cells with
// the words for their marks and their row among the list's rows, and the modal boxes with their
// caption and text.
#include <QAccessible>
#include <QFileInfo>
#include <QMessageBox>
#include <QtTest>
#include <optional>

#include "SystemTexts.h"
#include "components/MessageBoxes.h"
#include "components/TApplication.h"
#include "support/FormFixture.h"
#include "support/ModalBoxCatcher.h"

class AccessibleFormTest : public QObject, public FormFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void controlsHaveNames_data();
  void controlsHaveNames();
  void coordinateFieldsAreLabelledByTheirLabels();
  void headerSectionsNameTheListsColumns();
  void rowsSayTheirMarkInWords();
  void everyNodeIsOnScreenAndEveryGroupNamed();
  void hiddenControlsAreLeftOutUntilShown_data();
  void hiddenControlsAreLeftOutUntilShown();
  void cellsTellTheirRowOfTheRows_data();
  void cellsTellTheirRowOfTheRows();
  void modalBoxesAreReadable_data();
  void modalBoxesAreReadable();

 private:
  QAccessibleInterface* Cell(int row, int column) const;
};

void AccessibleFormTest::initTestCase() {
  QVERIFY(probe_.Connected());
}

void AccessibleFormTest::init() {
  QVERIFY(Start());
}

void AccessibleFormTest::cleanup() {
  Stop();
}

// Gives the accessible cell at a row and column counted from 0 below the header, or null when the
// list offers no table interface.
QAccessibleInterface* AccessibleFormTest::Cell(int row, int column) const {
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(form_->StringGrid1);
  return table != nullptr && table->tableInterface() != nullptr
             ? table->tableInterface()->cellAt(row, column)
             : nullptr;
}

void AccessibleFormTest::controlsHaveNames_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("role");
  QTest::addColumn<QString>("name");
  const int button = QAccessible::Button;
  QTest::newRow("Get Windows") << "RefreshButton" << button << "Get Windows";
  QTest::newRow("Exit") << "ExitButton" << button << "Exit";
  QTest::newRow("Close") << "CloseButton" << button << "Close Selected";
  QTest::newRow("Show") << "ShowButton" << button << "Show Selected";
  QTest::newRow("Minimize") << "MinButton" << button << "Minimize Selected";
  QTest::newRow("Move") << "MoveButton" << button << "Move Selected To :";
  QTest::newRow("X") << "Xpos" << int(QAccessible::EditableText) << "X";
  QTest::newRow("Y") << "YPos" << int(QAccessible::EditableText) << "Y";
  QTest::newRow("list") << "StringGrid1" << int(QAccessible::Table) << "Windows";
  QTest::newRow("main window") << "Form1" << int(QAccessible::Window) << "Window Manager";
  const int group = QAccessible::Grouping;
  QTest::newRow("command panel") << "Panel1" << group << "Commands";
  QTest::newRow("window panel") << "WindowOps" << group << "Selected window";
  QTest::newRow("header bar") << "HeaderControl1" << group << "Columns";
}

void AccessibleFormTest::controlsHaveNames() {
  QFETCH(QString, control);
  QFETCH(int, role);
  QFETCH(QString, name);
  QWidget* widget =
      control == QStringLiteral("Form1") ? form_ : form_->findChild<QWidget*>(control);
  QVERIFY(widget != nullptr);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  QVERIFY(accessible != nullptr);
  if (role >= 0) {
    QCOMPARE(int(accessible->role()), role);
  }
  QCOMPARE(accessible->text(QAccessible::Name), name);
}

void AccessibleFormTest::coordinateFieldsAreLabelledByTheirLabels() {
  for (const auto& [field, label] :
       {std::pair{form_->Xpos, form_->Label1}, std::pair{form_->YPos, form_->Label2}}) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    // Qt names the relation from the other side: the label is this field's Label.
    const auto relations = accessible->relations(QAccessible::Label);
    // Exactly one relation is wanted: none would leave the field without its label, and two would
    // have a reader announce more than one.
    QCOMPARE(relations.size(), 1);
    QCOMPARE(relations.first().first->object(), label);
  }
}

void AccessibleFormTest::headerSectionsNameTheListsColumns() {
  const QStringList expected = {QStringLiteral("Window Title"), QStringLiteral("Window Handle"),
                                QStringLiteral("Owner Application")};
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form_->HeaderControl1);
  QVERIFY(bar != nullptr);
  // The number of sections is checked first, so that a surplus column fails too and the loop asks
  // for no child that isn't there.
  QCOMPARE(bar->childCount(), expected.size());
  for (int col = 0; col < expected.size(); ++col) {
    QCOMPARE(bar->child(col)->role(), QAccessible::ColumnHeader);
    QCOMPARE(bar->child(col)->text(QAccessible::Name), expected[col]);
    const QList<QAccessibleInterface*> headers =
        Cell(0, col)->tableCellInterface()->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    // This compares the interfaces themselves, not their texts: the cell must lead to the very
    // section of the header bar, so a second object with an equal name would fail.
    QCOMPARE(headers.first(), bar->child(col));
  }
}

void AccessibleFormTest::rowsSayTheirMarkInWords() {
  const quint32 titled = MakeWindow("Accessible window");
  WindowHelper::Options untitledOptions;
  // Default options carry no title, which makes this the window for the untitled mark.
  const quint32 untitled = helper_->Create(untitledOptions);
  QVERIFY(titled != 0 && untitled != 0);
  // Both windows must have reached the normal state before the list is rebuilt; a rebuild that
  // came earlier could miss them.
  QVERIFY(InNormalState(titled) && InNormalState(untitled));
  Rebuild();
  // The owner column is expected to show the file name of the program that made the windows,
  // without its directory. Both windows come from the helper, so one value serves for both rows.
  const QString helper = QFileInfo(WindowHelper::Program()).fileName();
  struct Expected {
    quint32 window;
    QString title;
  };
  // The mark follows the title after a comma. The leading space of the untitled text is part of
  // what the cell must say.
  for (const Expected& expected :
       {Expected{titled, QStringLiteral("Accessible window, titled window")},
        Expected{untitled, QStringLiteral(" < No window title >, untitled window")}}) {
    // The row is looked up by window id, because the order of the list and other windows in it are
    // not fixed by this test.
    const int row = RowOf(expected.window);
    QVERIFY(row >= 0);
    QCOMPARE(Cell(row, 0)->text(QAccessible::Name), expected.title);
    // The handle is expected in decimal: a window 0x1f would read "31".
    QCOMPARE(Cell(row, 1)->text(QAccessible::Name), QString::number(expected.window));
    QCOMPARE(Cell(row, 2)->text(QAccessible::Name), helper);
  }
}

void AccessibleFormTest::everyNodeIsOnScreenAndEveryGroupNamed() {
  // The whole tree below the window as a reader walks it; a table's cells are read through the
  // table, and rows scrolled away are rightly off the screen.
  QStringList hidden;
  QStringList unnamed;
  QList<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(form_)};
  int nodes = 0;
  while (!pending.isEmpty()) {
    QAccessibleInterface* node = pending.takeFirst();
    ++nodes;
    const QString what =
        node->object() != nullptr ? node->object()->objectName() : node->text(QAccessible::Name);
    if (node->state().invisible || node->rect().isEmpty()) {
      hidden << what;
    }
    if (node->role() == QAccessible::Grouping && node->text(QAccessible::Name).isEmpty()) {
      unnamed << what;
    }
    if (node->role() == QAccessible::Table) {
      continue;
    }
    for (int i = 0; i < node->childCount(); ++i) {
      QVERIFY2(node->child(i) != nullptr, qPrintable(what));
      QCOMPARE(node->child(i)->parent(), node);
      QCOMPARE(node->indexOfChild(node->child(i)), i);
      pending << node->child(i);
    }
  }
  // The window, the command panel with its 2 buttons and the window panel with its 8 controls,
  // the list, the header bar and its 3 sections.
  QCOMPARE(nodes, 18);
  QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u',')));
  QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u',')));
}

void AccessibleFormTest::hiddenControlsAreLeftOutUntilShown_data() {
  QTest::addColumn<QString>("control");
  QTest::newRow("mark of untitled windows") << "Image2";
  QTest::newRow("mark of titled windows") << "Image1";
  QTest::newRow("settings storage") << "FormStorage1";
  QTest::newRow("button on a panel") << "ExitButton";
  QTest::newRow("field on a panel in a panel") << "Xpos";
}

void AccessibleFormTest::hiddenControlsAreLeftOutUntilShown() {
  QFETCH(QString, control);
  auto* widget = form_->findChild<QWidget*>(control);
  QVERIFY(widget != nullptr && widget->parentWidget() != nullptr);
  QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(widget->parentWidget());
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  QVERIFY(parent != nullptr && accessible != nullptr);
  // Whether the control is among its parent's children, both ways of asking agreeing.
  const auto listed = [parent, accessible]() -> std::optional<bool> {
    bool found = false;
    for (int i = 0; i < parent->childCount(); ++i) {
      found = found || parent->child(i) == accessible;
    }
    const int index = parent->indexOfChild(accessible);
    if (found != (index >= 0) || (found && parent->child(index) != accessible)) {
      return std::nullopt;
    }
    return found;
  };
  // As the form has it, then shown or hidden the other way, then back.
  for (int step = 0; step < 3; ++step) {
    if (step > 0) {
      widget->setVisible(widget->isHidden());
    }
    QCOMPARE(listed(), std::optional<bool>(!widget->isHidden()));
  }
}

void AccessibleFormTest::cellsTellTheirRowOfTheRows_data() {
  // Which row, counted from the top (0, 1, ...) or from the bottom (-1 the last).
  QTest::addColumn<int>("which");
  QTest::newRow("first") << 0;
  QTest::newRow("third") << 2;
  QTest::newRow("last") << -1;
}

void AccessibleFormTest::cellsTellTheirRowOfTheRows() {
  QFETCH(int, which);
  for (int i = 0; i < 3; ++i) {
    QVERIFY(MakeWindow("Row " + QByteArray::number(i)) != 0);
  }
  Rebuild();
  const int rows = int(Handles().size());
  QVERIFY(rows >= 3);
  const int row = which >= 0 ? which : rows + which;
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(form_->StringGrid1);
  QVERIFY(table != nullptr && table->tableInterface() != nullptr);
  // A reader takes the row of a cell from the table, by the cell's index among the table's
  // children, and the number of rows from the table.
  for (int column = 0; column < 3; ++column) {
    QAccessibleInterface* cell = Cell(row, column);
    QVERIFY(cell != nullptr);
    const int index = table->indexOfChild(cell);
    QVERIFY(index >= 0);
    QAccessibleInterface* atIndex = table->child(index);
    QVERIFY(atIndex != nullptr && atIndex->tableCellInterface() != nullptr);
    QCOMPARE(QStringLiteral("row %1 of %2")
                 .arg(atIndex->tableCellInterface()->rowIndex() + 1)
                 .arg(table->tableInterface()->rowCount()),
             QStringLiteral("row %1 of %2").arg(row + 1).arg(rows));
  }
}

void AccessibleFormTest::modalBoxesAreReadable_data() {
  QTest::addColumn<bool>("error");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  QTest::newRow("message") << false << SystemTexts::kApplicationTitle
                           << SystemTexts::CloseMessage(1400);
  QTest::newRow("error") << true << SystemTexts::kErrorCaption << SystemTexts::kMoveMessage;
}

void AccessibleFormTest::modalBoxesAreReadable() {
  QFETCH(bool, error);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  QString name;
  QString value;
  // No accessible role is -1, so the comparison below fails if the box had no accessible interface
  // and the callback returned early.
  int role = -1;
  QStringList labels;
  QStringList buttons;
  // The catcher is in place before the box opens. Its callback copies what it reads into the
  // locals above, because the box and its interfaces may be gone by the time the checks run.
  ModalBoxCatcher catcher(Qt::Key_Return, [&](QMessageBox* box) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    if (accessible == nullptr) {
      return;
    }
    role = accessible->role();
    name = accessible->text(QAccessible::Name);
    value = accessible->text(QAccessible::Value);
    // The text and the button lie somewhere below the box (the button in a button box).
    QList<QAccessibleInterface*> pending{accessible};
    // Walks the tree level by level: nodes are taken from the front and their children added at
    // the back, so text and buttons are found at whatever depth the style puts them.
    while (!pending.isEmpty()) {
      QAccessibleInterface* node = pending.takeFirst();
      for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child->role() == QAccessible::StaticText) {
          labels << child->text(QAccessible::Name);
        } else if (child->role() == QAccessible::Button) {
          buttons << child->text(QAccessible::Name);
        }
        pending << child;
      }
    }
  });
  if (error) {
    MessageBoxes::ErrorBox(text);
  } else {
    MessageBoxes::ShowMessage(text);
  }
  // Waiting for the box comes first, since the values below are filled in by the callback and mean
  // nothing before it has run.
  QVERIFY(catcher.WaitForBoxes(1));
  QCOMPARE(role, int(QAccessible::AlertMessage));
  QCOMPARE(name, caption);
  QCOMPARE(value, text);
  // Other static texts may lie in the box, so the message only has to be among them; on failure
  // the texts found are printed, joined by bars.
  QVERIFY2(labels.contains(text), qPrintable(labels.join(u'|')));
  // The whole list is compared, so a second button beside OK fails the test.
  QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
}

// The application as the program sets it up: its name is the caption of the message boxes.
int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationName(SystemTexts::kApplicationTitle);
  AccessibleFormTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "AccessibleFormTest.moc"
