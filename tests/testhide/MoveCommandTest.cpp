// Move: the outer frame of a real window of another process goes to the typed coordinates, and
// every failure ends in the one error box with nothing else changed.
#include <QApplication>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <optional>

#include "FormFixture.h"
#include "ManagerRules.h"
#include "ModalBoxCatcher.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "components/TApplication.h"

namespace {

// The ways Make() can create a window: the first two are raw windows that differ in their gravity,
// the last is one made by Qt.
enum class Kind { NorthWest, StaticRaw, QtWindow };

}  // namespace

// Lets the enumeration travel through QVariant, which addColumn() and QFETCH need. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(Kind)

class MoveCommandTest : public QObject, public FormFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void moveTakesTheOuterTopLeftAndKeepsTheSize_data();
  void moveTakesTheOuterTopLeftAndKeepsTheSize();
  void failuresShowTheMoveErrorAndKeepEverything_data();
  void failuresShowTheMoveErrorAndKeepEverything();
  void failedCloseBeforeDoesNotFailAGoodMove();

 private:
  quint32 Make(Kind kind, const QRect& geometry);
  static void Type(QLineEdit* edit, const QString& text);
};

void MoveCommandTest::initTestCase() {
  // If this fails, QtTest runs none of the test functions, as they could not observe any window.
  QVERIFY(probe_.Connected());
}

void MoveCommandTest::init() {
  QVERIFY(Start());
}

void MoveCommandTest::cleanup() {
  Stop();
}

// Returns 0 when the helper fails, after logging its last answer; callers must check for that
// before using the window.
quint32 MoveCommandTest::Make(Kind kind, const QRect& geometry) {
  quint32 window = 0;
  if (kind == Kind::QtWindow) {
    window = helper_->CreateQt(QStringLiteral("Qt window"), geometry);
  } else {
    WindowHelper::Options options;
    options.netWmName = QByteArray("Raw window");
    options.geometry = geometry;
    options.staticGravity = kind == Kind::StaticRaw;
    window = helper_->Create(options);
  }
  if (window == 0) {
    qWarning("helper: %s", helper_->LastAnswer().constData());
  }
  return window;
}

// Goes through real key events, so the key filter sees the text just as it would from a user.
// Backspace on the selection clears the field first.
void MoveCommandTest::Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

void MoveCommandTest::moveTakesTheOuterTopLeftAndKeepsTheSize_data() {
  QTest::addColumn<Kind>("kind");
  QTest::addColumn<QPoint>("target");
  const struct {
    Kind kind;
    const char* name;
  } kinds[] = {{Kind::NorthWest, "NorthWest gravity"},
               {Kind::StaticRaw, "Static gravity"},
               {Kind::QtWindow, "Qt window (Static gravity)"}};
  // Crosses each kind of window with both targets, which makes six rows.
  for (const auto& k : kinds) {
    QTest::addRow("%s, on the screen", k.name) << k.kind << QPoint(37, 52);
    // Where the manager keeps every frame on the screen, this one ends at the left edge.
    QTest::addRow("%s, partly left of the screen", k.name) << k.kind << QPoint(-5, 10);
  }
}

void MoveCommandTest::moveTakesTheOuterTopLeftAndKeepsTheSize() {
  QFETCH(Kind, kind);
  QFETCH(QPoint, target);
  const QString x = QString::number(target.x());
  const QString y = QString::number(target.y());
  // Only a manager whose own rule keeps frames on the screen may land the frame at the edge; under
  // any other one a frame at the edge is a move that clamped the coordinates itself.
  const QPoint landing = ManagerRules::KeepsMovedWindowsWhollyOnScreen()
                             ? QPoint(std::max(0, target.x()), std::max(0, target.y()))
                             : target;
  const quint32 window = Make(kind, QRect(300, 200, 230, 140));
  QVERIFY(window != 0);
  QVERIFY(Managed(window));
  // Measured, not taken from the requested rectangle, because the outer geometry can include a
  // frame added by the manager.
  const std::optional<QRect> before = probe_.OuterGeometry(window);
  QVERIFY(before.has_value());
  // If the frame already stood at the landing place, the wait below would succeed without any
  // move.
  QVERIFY(before->topLeft() != landing);
  Rebuild();
  QVERIFY(Select(window));

  Type(form_->Xpos, x);
  Type(form_->YPos, y);
  // Makes sure that the whole text, including the minus of "-5", got through the key filter before
  // the move is tried.
  QCOMPARE(form_->Xpos->text(), x);
  QCOMPARE(form_->YPos->text(), y);
  QVERIFY(form_->MoveButton->isEnabled());

  ModalBoxCatcher boxes;
  QTest::mouseClick(form_->MoveButton, Qt::LeftButton);
  // Lives outside the lambda so that the size check below uses the very reading whose position
  // matched.
  std::optional<QRect> now;
  QVERIFY2(WaitFor([&] {
             now = probe_.OuterGeometry(window);
             return now.has_value() && now->topLeft() == landing;
           }),
           qPrintable(QStringLiteral("outer geometry %1,%2 %3x%4")
                          .arg(now.value_or(QRect()).x())
                          .arg(now.value_or(QRect()).y())
                          .arg(now.value_or(QRect()).width())
                          .arg(now.value_or(QRect()).height())));
  QCOMPARE(now->size(), before->size());
  QCOMPARE(boxes.Count(), 0);
  QCOMPARE(form_->Xpos->text(), x);
  QCOMPARE(form_->YPos->text(), y);
}

void MoveCommandTest::failuresShowTheMoveErrorAndKeepEverything_data() {
  QTest::addColumn<QString>("x");
  QTest::addColumn<QString>("y");
  QTest::addColumn<bool>("vanished");
  // The coordinates are valid here, so the missing window is the only reason left for the failure.
  QTest::newRow("vanished window") << "40"
                                   << "50" << true;
  QTest::newRow("X a lone minus") << "-"
                                  << "50" << false;
  QTest::newRow("X minus after a digit") << "4-"
                                         << "50" << false;
  QTest::newRow("Y minus after a digit") << "40"
                                         << "5-0" << false;
  QTest::newRow("X pasted 12a") << "12a"
                                << "50" << false;
  // Digits followed by a blank must count as a failure, not be read as 50.
  QTest::newRow("Y pasted blank after digits") << "40"
                                               << "50 " << false;
  QTest::newRow("X empty") << ""
                           << "50" << false;
  QTest::newRow("Y empty") << "40"
                           << "" << false;
  // One more than 2147483647, the largest signed 32-bit value.
  QTest::newRow("X beyond 32 bits") << "2147483648"
                                    << "50" << false;
}

void MoveCommandTest::failuresShowTheMoveErrorAndKeepEverything() {
  QFETCH(QString, x);
  QFETCH(QString, y);
  QFETCH(bool, vanished);
  const QRect asked(300, 200, 230, 140);
  const quint32 window = Make(Kind::NorthWest, asked);
  QVERIFY(window != 0);
  QVERIFY(Managed(window));
  const quint32 marker = MakeMarker();
  QVERIFY(marker != 0);
  // The manager's own placement of the new window is over before the place is taken.
  std::optional<QRect> before;
  QVERIFY(WaitFor([&] {
    before = probe_.OuterGeometry(window);
    return before && before->topLeft() == asked.topLeft();
  }));
  Rebuild();
  QVERIFY(Select(window));
  const int rows = form_->StringGrid1->RowCount();
  const int row = form_->StringGrid1->Row();
  // Text the key filter would let through is typed; the rest stands for pasted text.
  form_->Xpos->setText(x);
  form_->YPos->setText(y);
  if (vanished) {
    QVERIFY(helper_->Destroy(window));
    QVERIFY(WaitFor([&] { return !probe_.Exists(window); }));
  }

  ModalBoxCatcher boxes;
  // An empty field switches the button off; the handler still has to cope when reached.
  if (form_->MoveButton->isEnabled()) {
    QTest::mouseClick(form_->MoveButton, Qt::LeftButton);
  } else {
    form_->MoveButtonClick(form_->MoveButton);
  }
  QVERIFY(boxes.WaitForBoxes(1));
  QCOMPARE(boxes.Count(), 1);
  const ModalBoxCatcher::Box& box = boxes.Boxes().front();
  QCOMPARE(box.text, SystemTexts::kMoveMessage);
  QCOMPARE(box.caption, SystemTexts::kErrorCaption);
  QCOMPARE(box.icon, QMessageBox::Critical);
  QVERIFY(box.okPressed);
  QCOMPARE(form_->Xpos->text(), x);
  QCOMPARE(form_->YPos->text(), y);
  QCOMPARE(form_->StringGrid1->RowCount(), rows);
  QCOMPARE(form_->StringGrid1->Row(), row);
  QVERIFY(Barrier(marker));
  if (!vanished) {
    QCOMPARE(probe_.OuterGeometry(window), before);
  }
  QCOMPARE(boxes.Count(), 1);
}

// Provokes a failing close on one window and then moves another, to show that the move is judged
// by its own outcome and not by an error code left over from earlier.
void MoveCommandTest::failedCloseBeforeDoesNotFailAGoodMove() {
  const quint32 good = Make(Kind::NorthWest, QRect(300, 200, 230, 140));
  const quint32 doomed = Make(Kind::NorthWest, QRect(100, 100, 120, 90));
  QVERIFY(good != 0 && doomed != 0);
  QVERIFY(Managed(good) && Managed(doomed));
  Rebuild();
  QVERIFY(Select(doomed));
  QVERIFY(helper_->Destroy(doomed));
  QVERIFY(WaitFor([&] { return !probe_.Exists(doomed); }));
  {
    // Confined to its own block, so this catcher is gone before the one that watches the move is
    // set up.
    ModalBoxCatcher boxes;
    QTest::mouseClick(form_->CloseButton, Qt::LeftButton);
    QVERIFY(boxes.WaitForBoxes(1));
    // 1400 is the value of ERROR_INVALID_WINDOW_HANDLE, the code checked again before the move.
    QVERIFY(boxes.Boxes().front().text.endsWith(QStringLiteral(" : 1400")));
  }

  QVERIFY(Select(good));
  Type(form_->Xpos, QStringLiteral("33"));
  Type(form_->YPos, QStringLiteral("44"));
  // The failed close left its code behind on this thread, where the move runs too.
  QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  ModalBoxCatcher boxes;
  QTest::mouseClick(form_->MoveButton, Qt::LeftButton);
  QVERIFY(WaitFor([&] {
    const std::optional<QRect> now = probe_.OuterGeometry(good);
    return now.has_value() && now->topLeft() == QPoint(33, 44);
  }));
  // Lists the texts of unexpected boxes in the failure message, joined by a bar.
  QVERIFY2(boxes.Count() == 0, qPrintable(boxes.Texts().join(u'|')));
}

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationName(SystemTexts::kApplicationTitle);
  MoveCommandTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "MoveCommandTest.moc"
