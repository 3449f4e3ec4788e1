// The main form as assistive technology reads it: every button, the coordinate fields and the
// header sections by name, the window list's cells with the words for their marks, and the
// modal boxes with their caption and text.
#include <QAccessible>
#include <QFileInfo>
#include <QMessageBox>
#include <QtTest>

#include "components/MessageBoxes.h"
#include "components/TApplication.h"
#include "support/FormFixture.h"
#include "support/ModalBoxCatcher.h"

// Each test runs against a form that init starts and cleanup stops, so nothing done to one form
// reaches the next test. The checks go through QAccessible interfaces rather than the widgets' own
// getters, since that is the view a screen reader gets. The window list is read through Cell.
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
  // The role column holds int, and QFETCH needs the very type the column was declared with, so the
  // enum values are converted here and in the rows below.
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
}

void AccessibleFormTest::controlsHaveNames() {
  QFETCH(QString, control);
  QFETCH(int, role);
  QFETCH(QString, name);
  // findChild searches below the form and does not find the form itself, so the main window's row
  // needs its own branch.
  QWidget* widget =
      control == QStringLiteral("Form1") ? form_.get() : form_->findChild<QWidget*>(control);
  QVERIFY(widget != nullptr);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  QVERIFY(accessible != nullptr);
  // A negative role would leave the role unchecked; the rows above all give a real one.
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

void AccessibleFormTest::modalBoxesAreReadable_data() {
  QTest::addColumn<bool>("error");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  // A plain message takes the application's name as its caption, which main sets to Quandrel; an
  // error box has the fixed caption "Error".
  QTest::newRow("message") << false << "Quandrel"
                           << "There was a problem closeing the selected window. Error code : 1400";
  QTest::newRow("error") << true << "Error"
                         << "An error ocurred while trying to move the selected window";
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
  // The application object must exist before any widget is made, and it has to outlive the test
  // object, which is declared after it and so destroyed first.
  TApplication app(argc, argv);
  TApplication::setApplicationName(QStringLiteral("Quandrel"));
  AccessibleFormTest test;
  // qExec returns 0 when all tests passed, which becomes the exit status.
  return QTest::qExec(&test, argc, argv);
}
#include "AccessibleFormTest.moc"
