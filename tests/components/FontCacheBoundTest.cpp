// The grid's texts and the toolkit's font caches: shown texts that bring ever new characters
// (window titles of random characters, on a desktop left open for days) make the toolkit renew its
// font caches once they have brought more than a bound of them, and the window keeps an equal
// font; texts of characters already seen never do.
#include <QFontInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "components/GridCanvas.h"
#include "components/StringGrid.h"

namespace {

constexpr int kRows = 5;
constexpr int kRepaints = 60;
constexpr int kCharactersPerText = 30;

// Texts as a window list shows them: the same ASCII title over and over, or each repaint with
// characters never shown before (CJK ideographs, each in some fallback face or in none).
QString Text(bool newCharacters, int repaint, int row) {
  if (!newCharacters) {
    return QStringLiteral("Terminal - window %1").arg(row);
  }
  QString text;
  for (int i = 0; i < kCharactersPerText; ++i) {
    const char32_t code =
        0x4E00 + static_cast<char32_t>((repaint * kRows + row) * kCharactersPerText + i);
    text += QString::fromUcs4(&code, 1);
  }
  return text;
}

}  // namespace

class FontCacheBoundTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void renewsTheFontCachesOnlyForNewCharacters_data();
  void renewsTheFontCachesOnlyForNewCharacters();

 private:
  std::unique_ptr<QWidget> window_;
  StringGrid* grid_ = nullptr;
};

void FontCacheBoundTest::init() {
  window_ = std::make_unique<QWidget>();
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);
  window_->setFont(font);
  auto* layout = new QVBoxLayout(window_.get());
  layout->addWidget(new QLineEdit(QStringLiteral("12")));
  grid_ = new StringGrid;
  layout->addWidget(grid_);
  connect(grid_, &StringGrid::OnDrawCell, this,
          [this](QObject*, int col, int row, const QRect& rect, GridDrawState) {
            grid_->Canvas().TextOut(rect.left(), rect.top(), grid_->Cells(col, row));
          });
  window_->resize(500, 300);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void FontCacheBoundTest::cleanup() {
  window_.reset();
  grid_ = nullptr;
}

void FontCacheBoundTest::renewsTheFontCachesOnlyForNewCharacters_data() {
  QTest::addColumn<bool>("newCharacters");
  QTest::addColumn<bool>("renewed");
  QTest::newRow("the same ASCII titles") << false << false;
  QTest::newRow("titles of new characters") << true << true;
}

void FontCacheBoundTest::renewsTheFontCachesOnlyForNewCharacters() {
  QFETCH(bool, newCharacters);
  QFETCH(bool, renewed);
  const QFont before = window_->font();
  QSignalSpy renewals(qGuiApp, &QGuiApplication::fontDatabaseChanged);
  grid_->SetRowCount(kRows);
  for (int repaint = 0; repaint < kRepaints; ++repaint) {
    for (int row = 0; row < kRows; ++row) {
      grid_->SetCells(0, row, Text(newCharacters, repaint, row));
    }
    grid_->viewport()->repaint();
    QCoreApplication::processEvents();
  }
  // 60 repaints of 150 new characters each: several times any sensible bound.
  QCOMPARE(!renewals.isEmpty(), renewed);
  // The window's font is the same font after a renewal, and the grid still draws with it.
  QCOMPARE(window_->font(), before);
  QCOMPARE(QFontInfo(grid_->font()).family(), QFontInfo(before).family());
  QCOMPARE(grid_->font().pixelSize(), before.pixelSize());
  grid_->viewport()->repaint();
}

QTEST_MAIN(FontCacheBoundTest)
#include "FontCacheBoundTest.moc"
