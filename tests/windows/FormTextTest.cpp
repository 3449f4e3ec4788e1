// Every printable ASCII character of the form's texts is drawn, in the grid's titles as in the
// form's buttons: each leaves ink of its own, against the same text without it.
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "Wait.h"
#include "components/StringGrid.h"
#include "components/TApplication.h"
#include "platform/win32/Win32FontEngine.h"
#include "testhide/TForm1.h"
#include "testhide/WindowClass.h"

namespace {

// The pixels of the area that differ from the other picture's.
int Differing(const QImage& one, const QImage& other, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (one.pixel(x, y) != other.pixel(x, y)) ++count;
    }
  }
  return count;
}

// Every printable ASCII character but the space and those left out.
void PrintableAscii(const QString& leftOut = QString()) {
  QTest::addColumn<QChar>("character");
  for (char16_t code = 0x21; code < 0x7F; ++code) {
    const QChar character(code);
    if (leftOut.contains(character)) continue;
    QTest::newRow(qPrintable(
        QStringLiteral("U+%1 %2").arg(int(code), 4, 16, QLatin1Char('0')).arg(character)))
        << character;
  }
}

}  // namespace

class FormTextTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void everyCharacterOfATitleIsDrawn_data();
  void everyCharacterOfATitleIsDrawn();
  void everyCharacterOfAControlIsDrawn_data();
  void everyCharacterOfAControlIsDrawn();

 private:
  StringGrid* Grid() const { return form_->StringGrid1; }
  // The first row of the grid as drawn with the title.
  QImage TitleRow(const QString& title);

  std::unique_ptr<TForm1> form_;
};

void FormTextTest::initTestCase() {
  form_ = std::make_unique<TForm1>();
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get(), DeadlineMs()));
  // The real list once, so that the title column is drawn at all; then one row of the test's own.
  form_->RefreshButtonClick(form_->RefreshButton);
  QVERIFY(!form_->ListUpdating());
}

void FormTextTest::cleanupTestCase() {
  form_.reset();
}

QImage FormTextTest::TitleRow(const QString& title) {
  for (int row = 0; row < Grid()->RowCount(); ++row) {
    delete Grid()->Objects(0, row);
    Grid()->SetObjects(0, row, nullptr);
  }
  Grid()->SetRowCount(1);
  Grid()->SetCells(0, 0, title);
  Grid()->SetCells(1, 0, QString());
  Grid()->SetCells(2, 0, QString());
  Grid()->SetRow(0);
  return Grid()->viewport()->grab().toImage();
}

void FormTextTest::everyCharacterOfATitleIsDrawn_data() {
  PrintableAscii();
}

void FormTextTest::everyCharacterOfATitleIsDrawn() {
  QFETCH(QChar, character);
  const QImage with = TitleRow(QStringLiteral("x") + character);
  const QImage without = TitleRow(QStringLiteral("x"));
  QCOMPARE(with.size(), without.size());
  const QFontMetrics metrics(Grid()->font());
  // A title without a mark starts 2 pixels into its cell.
  const int left = 2 + metrics.horizontalAdvance(QStringLiteral("x"));
  const QRect where(left, 0, metrics.horizontalAdvance(character), Grid()->DefaultRowHeight());
  QVERIFY2(Differing(with, without, where) > 0,
           qPrintable(QStringLiteral("\"%1\" drew nothing in %2")
                          .arg(character, QFontInfo(Grid()->font()).family())));
}

void FormTextTest::everyCharacterOfAControlIsDrawn_data() {
  // "&" marks the next character as the button's accelerator; a button of the form's 17 pixels
  // shows no line as low as "_".
  PrintableAscii(QStringLiteral("&_"));
}

void FormTextTest::everyCharacterOfAControlIsDrawn() {
  QFETCH(QChar, character);
  QPushButton* button = form_->CloseButton;
  const QString caption = button->text();
  button->setText(QString());
  const QImage blank = button->grab().toImage();
  button->setText(QStringLiteral("x") + character + QStringLiteral("x"));
  const QImage with = button->grab().toImage();
  button->setText(QStringLiteral("xx"));
  const QImage without = button->grab().toImage();
  button->setText(caption);
  QCOMPARE(with.size(), blank.size());
  QCOMPARE(without.size(), blank.size());
  // The caption is centred: the character adds ink of its own to that of the two others.
  QVERIFY2(Differing(with, blank, blank.rect()) > Differing(without, blank, blank.rect()),
           qPrintable(QStringLiteral("\"%1\" drew nothing in a button").arg(character)));
}

// The application as the program makes it, on the font engine the program chooses.
int main(int argc, char** argv) {
  Win32FontEngine::ChooseBeforeStart();
  TApplication application(argc, argv);
  FormTextTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FormTextTest.moc"
