// The main window as it comes up, its accelerators, and the three modal boxes.
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <stdexcept>

#include "SystemTexts.h"
#include "components/MessageBoxes.h"
#include "components/TApplication.h"
#include "support/Centring.h"
#include "support/FormFixture.h"
#include "support/ModalBoxCatcher.h"
#include "support/Wait.h"

class StartupTest : public QObject, public FormFixture {
  Q_OBJECT

 public:
  StartupTest() : FormFixture(Windows::None, Shown::Active) {}

 private slots:
  void init();
  void cleanup();
  void startsWithOneEmptyRowAndFocusOnGetWindows();
  void commandPanelDoesNotReactYetLooksNormal();
  void tabSkipsTheSwitchedOffPanel();
  void altAcceleratorsWorkFromAnyControl();
  void plainLettersOnTheGridAndButtonsOnly();
  void popupItemsCarryTheirCaptions();
  void exceptionTextFullStopRule_data();
  void exceptionTextFullStopRule();
  void uncaughtExceptionReachesTheBoxAndTheProgramGoesOn();
  void boxesAreCentredAndClosedByEnterAndEsc_data();
  void boxesAreCentredAndClosedByEnterAndEsc();
  void altXEndsTheMessageLoop_data();
  void altXEndsTheMessageLoop();
};

void StartupTest::init() {
  QVERIFY(Start());
}

void StartupTest::cleanup() {
  Stop();
}

void StartupTest::startsWithOneEmptyRowAndFocusOnGetWindows() {
  QCOMPARE(form_->windowTitle(), SystemTexts::kFormCaption);
  QCOMPARE(form_->StringGrid1->RowCount(), 1);
  for (int col = 0; col < 3; ++col) {
    QVERIFY(form_->StringGrid1->Cells(col, 0).isEmpty());
  }
  QCOMPARE(form_->StringGrid1->Objects(0, 0), nullptr);
  QVERIFY(form_->ListUpdating());
  QCOMPARE(QApplication::focusWidget(), form_->RefreshButton);
  QCOMPARE(form_->Xpos->text(), QStringLiteral("0"));
  QCOMPARE(form_->YPos->text(), QStringLiteral("0"));
  // At the designed 96 pixels per inch every control keeps its designed place and size.
  QCOMPARE(form_->font().pixelSize(), 11);
  QCOMPARE(form_->RefreshButton->geometry(), QRect(4, 5, 89, 34));
  QCOMPARE(form_->ExitButton->geometry(), QRect(491, 5, 89, 35));
  QCOMPARE(form_->WindowOps->geometry(), QRect(111, 4, 361, 38));
  QCOMPARE(form_->MinButton->geometry(), QRect(104, 19, 106, 17));
  QCOMPARE(form_->YPos->geometry(), QRect(310, 9, 41, 21));
  QCOMPARE(form_->Panel1->geometry().height(), 46);
  QCOMPARE(form_->HeaderControl1->geometry(), QRect(0, 46, form_->width(), 19));
  QCOMPARE(form_->StringGrid1->geometry(), QRect(0, 65, form_->width(), form_->height() - 65));
  QCOMPARE(form_->StringGrid1->DefaultRowHeight(), 14);
}

void StartupTest::commandPanelDoesNotReactYetLooksNormal() {
  for (QPushButton* button :
       {form_->CloseButton, form_->ShowButton, form_->MinButton, form_->MoveButton}) {
    // A switched-off Qt widget would be greyed; these keep their look.
    QVERIFY(button->isEnabled());
    QSignalSpy clicks(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(form_->RefreshButton,
                    button->text().at(button->text().indexOf('&') + 1).toLatin1(), Qt::AltModifier);
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!button->hasFocus());
  }
  QTest::mouseClick(form_->Xpos, Qt::LeftButton);
  QVERIFY(!form_->Xpos->hasFocus());
}

void StartupTest::tabSkipsTheSwitchedOffPanel() {
  form_->RefreshButton->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->ExitButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->StringGrid1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form_->RefreshButton);

  form_->RefreshButtonClick(form_->RefreshButton);
  QCOMPARE(QApplication::focusWidget(), form_->StringGrid1);
  const QWidget* expected[] = {form_->RefreshButton, form_->ExitButton, form_->CloseButton,
                               form_->ShowButton,    form_->MinButton,  form_->MoveButton,
                               form_->Xpos,          form_->YPos,       form_->StringGrid1};
  for (const QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
}

void StartupTest::altAcceleratorsWorkFromAnyControl() {
  for (QWidget* from : std::initializer_list<QWidget*>{form_->RefreshButton, form_->ExitButton,
                                                       form_->StringGrid1}) {
    from->setFocus();
    QSignalSpy refreshes(form_->RefreshButton, &QPushButton::clicked);
    QTest::keyClick(from, Qt::Key_W, Qt::AltModifier);
    QCOMPARE(refreshes.count(), 1);
    QVERIFY(!form_->ListUpdating());
    QVERIFY(form_->WindowOps->PanelEnabled());
  }
  // Once loaded, the edits are reachable and Alt still works from them.
  form_->Xpos->setFocus();
  QSignalSpy refreshes(form_->RefreshButton, &QPushButton::clicked);
  QTest::keyClick(form_->Xpos, Qt::Key_W, Qt::AltModifier);
  QCOMPARE(refreshes.count(), 1);
  QCOMPARE(form_->Xpos->text(), QStringLiteral("0"));
}

void StartupTest::altXEndsTheMessageLoop_data() {
  QTest::addColumn<QString>("from");
  QTest::newRow("from an edit") << "Xpos";
  QTest::newRow("from the grid") << "StringGrid1";
}

void StartupTest::altXEndsTheMessageLoop() {
  QFETCH(QString, from);
  QWidget* widget = form_->findChild<QWidget*>(from);
  QVERIFY(widget != nullptr);
  form_->RefreshButtonClick(form_->RefreshButton);
  QVERIFY(form_->StringGrid1->Objects(0, 0) != nullptr);
  widget->setFocus();
  QVERIFY(WaitFor([&] { return widget->hasFocus(); }));
  // The program's own message loop, as the program runs it. Once told to quit, a nested loop
  // returns at once without running; the application's loop starts afresh and really runs.
  constexpr int kTimedOut = 2;
  QTimer::singleShot(0, widget, [widget] { QTest::keyClick(widget, Qt::Key_X, Qt::AltModifier); });
  // Gone with the test function, so that it cannot end a later loop.
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(kTimedOut); });
  timeout.start(DeadlineMs());
  QCOMPARE(QApplication::exec(), 0);
  // Exit frees every row record and marks the list as updating before the loop ends.
  QVERIFY(form_->ListUpdating());
  for (int row = 0; row < form_->StringGrid1->RowCount(); ++row) {
    QCOMPARE(form_->StringGrid1->Objects(0, row), nullptr);
  }
}

void StartupTest::plainLettersOnTheGridAndButtonsOnly() {
  QSignalSpy closes(form_->CloseButton, &QPushButton::clicked);
  QSignalSpy shows(form_->ShowButton, &QPushButton::clicked);
  QSignalSpy minimizes(form_->MinButton, &QPushButton::clicked);
  QSignalSpy moves(form_->MoveButton, &QPushButton::clicked);
  QSignalSpy refreshes(form_->RefreshButton, &QPushButton::clicked);

  // Before the list is loaded the command panel ignores its letters.
  form_->StringGrid1->setFocus();
  for (Qt::Key key : {Qt::Key_C, Qt::Key_S, Qt::Key_N, Qt::Key_M}) {
    QTest::keyClick(form_->StringGrid1, key);
  }
  QCOMPARE(closes.count() + shows.count() + minimizes.count() + moves.count(), 0);

  QTest::keyClick(form_->StringGrid1, Qt::Key_W);
  QCOMPARE(refreshes.count(), 1);
  QCOMPARE(QApplication::focusWidget(), form_->StringGrid1);

  form_->ExitButton->setFocus();
  QTest::keyClick(form_->ExitButton, Qt::Key_W);
  QCOMPARE(refreshes.count(), 2);

  // In an edit a plain letter is just typing (and the key filter drops it).
  form_->Xpos->setFocus();
  QTest::keyClick(form_->Xpos, Qt::Key_W);
  QCOMPARE(refreshes.count(), 2);
}

void StartupTest::popupItemsCarryTheirCaptions() {
  const auto actions = form_->PopupMenu1->actions();
  QCOMPARE(actions.size(), 4);
  QCOMPARE(actions[0]->text(), SystemTexts::kShowItem);
  QCOMPARE(actions[1]->text(), SystemTexts::kCloseItem);
  QCOMPARE(actions[2]->text(), QStringLiteral("Refresh &Windows"));
  QCOMPARE(actions[3]->text(), QStringLiteral("E&xit Program"));
  // The item runs the rebuild itself (the button is not pressed): the list is loaded and holds
  // the form's own window.
  actions[2]->trigger();
  QVERIFY(!form_->ListUpdating());
  QVERIFY(form_->StringGrid1->Objects(0, 0) != nullptr);
  QVERIFY(RowOf(static_cast<quint32>(form_->winId())) >= 0);
}

void StartupTest::exceptionTextFullStopRule_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "Unable to write to Quandrel.ini"
                          << "Unable to write to Quandrel.ini.";
  QTest::newRow("full stop") << "Done."
                             << "Done.";
  QTest::newRow("slash is above") << "a/"
                                  << "a/.";
  QTest::newRow("minus is below") << "x-"
                                  << "x-";
  QTest::newRow("exclamation is below") << "Stop!"
                                        << "Stop!";
  QTest::newRow("empty") << ""
                         << "";
}

void StartupTest::exceptionTextFullStopRule() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(MessageBoxes::ExceptionText(message), shown);
}

void StartupTest::uncaughtExceptionReachesTheBoxAndTheProgramGoesOn() {
  QString text;
  QString caption;
  ModalBoxCatcher watcher(Qt::Key_Return, [&](QMessageBox* box) {
    text = box->text();
    caption = box->windowTitle();
  });
  QTimer::singleShot(0, form_, [] { throw std::runtime_error("Unable to write to X.ini"); });
  QVERIFY(WaitFor([&] { return watcher.Count() == 1; }));
  QCOMPARE(text, QStringLiteral("Unable to write to X.ini."));
  QCOMPARE(caption, SystemTexts::kApplicationTitle);
  // The program goes on: the form still answers.
  QTest::keyClick(form_->RefreshButton, Qt::Key_W, Qt::AltModifier);
  QVERIFY(!form_->ListUpdating());
}

void StartupTest::boxesAreCentredAndClosedByEnterAndEsc_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("icon");
  QTest::newRow("message, Enter") << 0 << int(Qt::Key_Return) << "Quandrel" << false;
  QTest::newRow("message, Esc") << 0 << int(Qt::Key_Escape) << "Quandrel" << false;
  QTest::newRow("error, Enter") << 1 << int(Qt::Key_Enter) << "Error" << true;
  QTest::newRow("error, Esc") << 1 << int(Qt::Key_Escape) << "Error" << true;
  QTest::newRow("exception, Esc") << 2 << int(Qt::Key_Escape) << "Quandrel" << true;
}

void StartupTest::boxesAreCentredAndClosedByEnterAndEsc() {
  QFETCH(int, kind);
  QFETCH(int, key);
  QFETCH(QString, caption);
  QFETCH(bool, icon);
  QString seenCaption;
  QStringList buttons;
  bool hasIcon = false;
  QPoint offCentre;
  ModalBoxCatcher watcher(static_cast<Qt::Key>(key), [&](QMessageBox* box) {
    seenCaption = box->windowTitle();
    for (QAbstractButton* b : box->buttons()) {
      buttons << b->text();
    }
    hasIcon = box->icon() != QMessageBox::NoIcon;
    // The box re-centres itself once the manager has framed it and its own frame is known, which
    // may come after this catch: wait for the place it settles in, then judge the last place seen.
    const auto id = static_cast<quint32>(box->winId());
    const QRect screen = box->screen()->geometry();
    WaitFor([&] {
      const std::optional<QRect> outer = probe_.OuterGeometry(id);
      offCentre = outer ? Centring::DoubledOffset(*outer, screen) : QPoint(9999, 9999);
      return Centring::Centred(offCentre);
    });
  });
  const QString text = QStringLiteral("Some text");
  if (kind == 0) {
    MessageBoxes::ShowMessage(text);
  } else if (kind == 1) {
    MessageBoxes::ErrorBox(text);
  } else {
    MessageBoxes::ShowException(text);
  }
  // The box was modal: reaching here means the key closed it.
  QCOMPARE(watcher.Count(), 1);
  QCOMPARE(seenCaption, caption);
  QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
  QCOMPARE(hasIcon, icon);
  // To the half pixel an odd difference of sizes leaves.
  QVERIFY2(
      Centring::Centred(offCentre),
      qPrintable(
          QStringLiteral("off centre by %1,%2 half pixels").arg(offCentre.x()).arg(offCentre.y())));
}

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationName(SystemTexts::kApplicationTitle);
  StartupTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "StartupTest.moc"
