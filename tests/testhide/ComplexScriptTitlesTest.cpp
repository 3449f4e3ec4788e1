// Titles in scripts that need shaping (Tamil, Khmer, Syriac, Sinhala and others) are drawn with
// fonts that can shape them, and no face that cannot is tried for them again and again, each try
// a warning on standard error.
#include <QFontInfo>
#include <QImage>
#include <QtTest>
#include <vector>

#include "FormFixture.h"
#include "testhide/WindowClass.h"

namespace {

QStringList fontWarnings;
QtMessageHandler previousHandler = nullptr;

void KeepFontWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("OpenType support missing"))) {
    fontWarnings << text;
  }
  previousHandler(type, context, text);
}

// Whether the title's part of the cell, right of the mark, holds a pixel of another colour than
// the cell's far right end, which no short title reaches.
bool TitleInked(const QImage& image, const QRect& cell, int textLeft) {
  const QColor background = image.pixelColor(cell.right(), cell.top());
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = textLeft; x < cell.right(); ++x) {
      if (image.pixelColor(x, y) != background) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

class ComplexScriptTitlesTest : public QObject, public FormFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void titlesAreDrawnWithoutFontWarnings();
};

void ComplexScriptTitlesTest::init() {
  QVERIFY(Start());
}

void ComplexScriptTitlesTest::cleanup() {
  Stop();
  qInstallMessageHandler(previousHandler);
}

void ComplexScriptTitlesTest::titlesAreDrawnWithoutFontWarnings() {
  const char* titles[] = {"\u0ba4\u0bae\u0bbf\u0bb4\u0bcd",        // Tamil
                          "\u1781\u17d2\u1798\u17c2\u179a",        // Khmer
                          "\u0710\u0720\u0726",                    // Syriac
                          "\u0dc3\u0dd2\u0d82\u0dc4\u0dbd",        // Sinhala
                          "\u0928\u092e\u0938\u094d\u0924\u0947",  // Devanagari
                          "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",  // Thai
                          "\u0645\u0631\u062d\u0628\u0627"};       // Arabic
  std::vector<quint32> windows;
  for (const char* title : titles) {
    windows.push_back(MakeWindow(title));
    QVERIFY(windows.back() != 0);
  }
  previousHandler = qInstallMessageHandler(KeepFontWarnings);
  const auto rebuildAndPaint = [this] {
    Rebuild();
    // Every title row drawn: the grid shows them all.
    form_->StringGrid1->repaint();
  };
  for (int i = 0; i < 20; ++i) {
    rebuildAndPaint();
  }
  // The form's own face is asked once per script whether it can shape it; no other face that
  // cannot is tried, and nothing is asked twice.
  const QString own = QFontInfo(form_->StringGrid1->font()).family();
  for (const QString& warning : fontWarnings) {
    QVERIFY2(warning.contains(u'"' + own + u'"'), qPrintable(warning));
    QVERIFY2(fontWarnings.count(warning) == 1, qPrintable(warning));
  }

  // Without warnings because the titles were there and drawn, not because the grid was empty:
  // each title has its row, and its cell, painted, shows ink beside the mark.
  StringGrid* grid = form_->StringGrid1;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const QString title = QString::fromUtf8(titles[i]);
    const int row = RowOf(windows[i]);
    QVERIFY2(row >= 0, qPrintable(title));
    QCOMPARE(grid->Cells(0, row), title);
    const auto* record = dynamic_cast<const WindowClass*>(grid->Objects(0, row));
    QVERIFY(record != nullptr && record->Bitmap != nullptr);
    grid->SetRow(row);
    const QRect cell = grid->CellRect(0, row);
    const QImage image = grid->viewport()->grab().toImage();
    QVERIFY2(image.rect().contains(cell), qPrintable(title));
    // The mark starts 2 pixels in and the title 16 pixels after the mark's end.
    QVERIFY2(TitleInked(image, cell, cell.left() + record->Bitmap->width() + 16),
             qPrintable(title));
  }
}

QTEST_MAIN(ComplexScriptTitlesTest)
#include "ComplexScriptTitlesTest.moc"
