// On a screen whose text comes out higher than the form was designed for, the controls grow with
// the font; at the designed text height nothing moves.
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "components/HeaderControl.h"
#include "components/HeaderSection.h"
#include "components/HeaderSections.h"
#include "components/TApplication.h"
#include "testhide/TForm1.h"

class FontScalingTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsScaleWithTheTextHeight();
};

void FontScalingTest::controlsScaleWithTheTextHeight() {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  TForm1 form;
  // Asked for by its classic name, the form's font resolves to a substitute of the same height.
  QVERIFY(QStringList({"Liberation Sans", "DejaVu Sans", "MS Sans Serif"})
              .contains(QFontInfo(form.font()).family()));
  QCOMPARE(form.font().pixelSize(), 17);  // 11 pixels at 96 dpi, here 144 dpi
  QFont designed = form.font();
  designed.setPixelSize(11);
  const int designedHeight = QFontMetrics(designed).height();
  const int textHeight = QFontMetrics(form.font()).height();
  QVERIFY(textHeight > designedHeight);
  const double scale = static_cast<double>(textHeight) / designedHeight;
  const auto scaled = [scale](int size) { return qRound(size * scale); };
  QCOMPARE(form.RefreshButton->geometry(), QRect(scaled(4), scaled(5), scaled(89), scaled(34)));
  QCOMPARE(form.MoveButton->geometry(), QRect(scaled(104), scaled(2), scaled(106), scaled(17)));
  QCOMPARE(form.Xpos->geometry(), QRect(scaled(238), scaled(9), scaled(41), scaled(21)));
  QCOMPARE(form.Panel1->height(), scaled(46));
  QCOMPARE(form.HeaderControl1->geometry().top(), scaled(46));
  QCOMPARE(form.HeaderControl1->height(), scaled(19));
  QCOMPARE(form.StringGrid1->geometry().top(), scaled(65));
  QCOMPARE(form.StringGrid1->DefaultRowHeight(), scaled(14));
  QVERIFY(form.StringGrid1->DefaultRowHeight() >= textHeight);
  // The columns were designed at the designed text height too.
  HeaderSections* sections = form.HeaderControl1->Sections();
  QCOMPARE(sections->Count(), 3);
  QCOMPARE(sections->Items(0)->Width(), scaled(318));
  QCOMPARE(sections->Items(1)->Width(), scaled(100));
  QCOMPARE(sections->Items(2)->Width(), scaled(150));
}

int main(int argc, char** argv) {
  // A screen of 144 logical dots per inch without Qt's own scaling of device pixels, set before
  // the application exists: the text then comes out higher than designed.
  qputenv("QT_FONT_DPI", "144");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  TApplication app(argc, argv);
  FontScalingTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FontScalingTest.moc"
