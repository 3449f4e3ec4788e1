// The fields X and Y: what typing reaches them, and when "&Move Selected To :" can be pressed.
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "FormFixture.h"
#include "ModalBoxCatcher.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "components/TApplication.h"

// Sends simulated keys to Xpos and YPos and checks the resulting text, the focus and whether
// MoveButton is enabled. init() hands each test a loaded list, an X field holding "12" with the
// cursor behind the 2, and the focus in X; the expected texts follow from that state. Typed
// digits, minus signs and Backspace get through the filter, while paste() and setText() go round
// it. A field can therefore hold text that is no number, and the button asks only whether both
// texts are non-empty.
class CoordinateFieldsTest : public QObject, public FormFixture {
  Q_OBJECT

 public:
  CoordinateFieldsTest() : FormFixture(Windows::None, Shown::Active) {}

 private slots:
  void init();
  void cleanup();
  void keyFilter_data();
  void keyFilter();
  void minusSignCanGoAnywhere();
  void keyFilterActsOnBothFields();
  void pastedTextIsNotFiltered();
  void tabStillMovesTheFocus();
  void moveButtonNeedsBothTexts_data();
  void moveButtonNeedsBothTexts();
  void clearingXDisablesMoveAndADigitEnablesIt();
};

void CoordinateFieldsTest::init() {
  QVERIFY(Start());
  // The fields take input once the list has been loaded.
  form_->RefreshButton->click();
  QVERIFY(form_->WindowOps->PanelEnabled());
  form_->Xpos->setText(QStringLiteral("12"));
  form_->Xpos->setFocus();
  // The expected texts in keyFilter_data() depend on this place: behind the 2, a typed 0 gives
  // "120" and Backspace gives "1".
  form_->Xpos->setCursorPosition(2);
  // tabStillMovesTheFocus() relies on starting from X.
  QCOMPARE(QApplication::focusWidget(), form_->Xpos);
}

void CoordinateFieldsTest::cleanup() {
  Stop();
}

// Keys and modifiers travel as plain int columns and are cast back to their Qt types in
// keyFilter(); "expected" is the whole text after the key.
void CoordinateFieldsTest::keyFilter_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("expected");
  const int none = Qt::NoModifier;
  QTest::newRow("digit 0") << int(Qt::Key_0) << none << "120";
  QTest::newRow("digit 9") << int(Qt::Key_9) << none << "129";
  QTest::newRow("minus") << int(Qt::Key_Minus) << none << "12-";
  QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "1";
  QTest::newRow("letter a") << int(Qt::Key_A) << none << "12";
  QTest::newRow("capital Z") << int(Qt::Key_Z) << int(Qt::ShiftModifier) << "12";
  QTest::newRow("blank") << int(Qt::Key_Space) << none << "12";
  QTest::newRow("plus") << int(Qt::Key_Plus) << none << "12";
  QTest::newRow("full stop") << int(Qt::Key_Period) << none << "12";
  QTest::newRow("dollar") << int(Qt::Key_Dollar) << none << "12";
  // Both Enter keys have a row, as Qt reports the main one as Key_Return and the keypad's as
  // Key_Enter.
  QTest::newRow("Enter") << int(Qt::Key_Return) << none << "12";
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "12";
  // Were the paste to happen, the text would read "1277".
  QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << "12";
  // Were the cut to happen, the field would be empty and the clipboard would hold "12".
  QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << "12";
  QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << "12";
}

void CoordinateFieldsTest::keyFilter() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, expected);
  QLineEdit* edit = form_->Xpos;
  // Something to paste, and a selection for Ctrl+X to cut: neither may happen.
  QApplication::clipboard()->setText(QStringLiteral("77"));
  // Only this row gets a selection. In the others a typed digit would replace the selected text,
  // giving "0" where "120" is expected.
  if (key == Qt::Key_X) {
    edit->selectAll();
  }
  QSignalSpy returns(edit, &QLineEdit::returnPressed);
  QSignalSpy moves(form_->MoveButton, &QPushButton::clicked);
  // In place before the key is sent, so that a box opened by Enter would be counted.
  ModalBoxCatcher boxes;
  QTest::keyClick(edit, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
  QCOMPARE(edit->text(), expected);
  QCOMPARE(returns.count(), 0);
  QCOMPARE(moves.count(), 0);
  QCOMPARE(boxes.Count(), 0);
  // Shows that Ctrl+X did not even copy: the clipboard still has the text put there above.
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("77"));
}

void CoordinateFieldsTest::minusSignCanGoAnywhere() {
  QLineEdit* edit = form_->Xpos;
  // Between the two digits, so the minus gives "1-2"; the filter judges the key, not the text that
  // results.
  edit->setCursorPosition(1);
  QTest::keyClick(edit, Qt::Key_Minus);
  QCOMPARE(edit->text(), QStringLiteral("1-2"));
  edit->setCursorPosition(0);
  QTest::keyClick(edit, Qt::Key_Minus);
  QTest::keyClick(edit, Qt::Key_Minus);
  QCOMPARE(edit->text(), QStringLiteral("--1-2"));
}

void CoordinateFieldsTest::keyFilterActsOnBothFields() {
  QLineEdit* edit = form_->YPos;
  edit->setFocus();
  // Select and delete first, so the result does not depend on what Y held before.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  // The x, the blank and the a are dropped one by one while the keys around them still arrive,
  // which leaves "-57".
  QTest::keyClicks(edit, QStringLiteral("x-5 a7"));
  QCOMPARE(edit->text(), QStringLiteral("-57"));
}

void CoordinateFieldsTest::pastedTextIsNotFiltered() {
  QLineEdit* edit = form_->Xpos;
  edit->selectAll();
  // The blank, the dollar sign and the letter would each be refused if typed.
  QApplication::clipboard()->setText(QStringLiteral(" $1F"));
  // The context menu's Paste goes straight to the edit, past the key filter.
  edit->paste();
  QCOMPARE(edit->text(), QStringLiteral(" $1F"));
}

void CoordinateFieldsTest::tabStillMovesTheFocus() {
  // Tab moves between the form's controls before any field sees it as typing.
  QTest::keyClick(form_->Xpos, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->YPos);
  QTest::keyClick(form_->YPos, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), form_->Xpos);
  // Neither Tab nor Shift+Tab may leave a character behind or delete one.
  QCOMPARE(form_->Xpos->text(), QStringLiteral("12"));
}

void CoordinateFieldsTest::moveButtonNeedsBothTexts_data() {
  QTest::addColumn<QString>("x");
  QTest::addColumn<QString>("y");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("both") << "1"
                        << "2" << true;
  QTest::newRow("X empty") << ""
                           << "2" << false;
  QTest::newRow("Y empty") << "1"
                           << "" << false;
  QTest::newRow("both empty") << ""
                              << "" << false;
  // Two texts that are no numbers still enable the button, because only emptiness counts here; the
  // numbers are judged when the move is carried out.
  QTest::newRow("no number, still text") << "-"
                                         << " " << true;
}

void CoordinateFieldsTest::moveButtonNeedsBothTexts() {
  QFETCH(QString, x);
  QFETCH(QString, y);
  QFETCH(bool, enabled);
  form_->Xpos->setText(QStringLiteral("5"));
  form_->YPos->setText(QStringLiteral("5"));
  // Begins from an enabled button, so that the rows expecting false show a real change.
  QVERIFY(form_->MoveButton->isEnabled());
  form_->Xpos->setText(x);
  form_->YPos->setText(y);
  QCOMPARE(form_->MoveButton->isEnabled(), enabled);
}

void CoordinateFieldsTest::clearingXDisablesMoveAndADigitEnablesIt() {
  QLineEdit* edit = form_->Xpos;
  // Holds only if Y already has text, since an empty Y would keep the button disabled whatever X
  // holds.
  QVERIFY(form_->MoveButton->isEnabled());
  QTest::keyClick(edit, Qt::Key_Backspace);
  // One Backspace leaves "1", which is still text; the second one empties the field.
  QVERIFY(form_->MoveButton->isEnabled());
  QTest::keyClick(edit, Qt::Key_Backspace);
  QCOMPARE(edit->text(), QString());
  QVERIFY(!form_->MoveButton->isEnabled());
  // Neither a click nor its accelerator reaches a disabled button.
  QSignalSpy moves(form_->MoveButton, &QPushButton::clicked);
  QTest::mouseClick(form_->MoveButton, Qt::LeftButton);
  QTest::keyClick(edit, Qt::Key_M, Qt::AltModifier);
  QCOMPARE(moves.count(), 0);

  // The filter drops the letter, so X stays empty and the button must stay disabled.
  QTest::keyClick(edit, Qt::Key_A);
  QVERIFY(!form_->MoveButton->isEnabled());
  QTest::keyClick(edit, Qt::Key_7);
  QCOMPARE(edit->text(), QStringLiteral("7"));
  QVERIFY(form_->MoveButton->isEnabled());
}

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationName(SystemTexts::kApplicationTitle);
  CoordinateFieldsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "CoordinateFieldsTest.moc"
