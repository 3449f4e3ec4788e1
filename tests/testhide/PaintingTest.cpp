// The window list as the main form paints it, checked on the pixels of the real grid: the marks
// before the titles, the title and handle offsets, the selected row, and the title column while
// the list is being built.
#include <QFontMetrics>
#include <QPainter>
#include <QtTest>
#include <memory>
#include <utility>

#include "Activate.h"
#include "FormFixture.h"
#include "MarkTables.h"
#include "Wait.h"
#include "testhide/WindowClass.h"

namespace {

using MarkTables::kBall;
using MarkTables::kKey;
using MarkTables::kPalette;

constexpr int kRowHeight = 14;
const QColor kTintedWindow(0xE8, 0xF0, 0xD8);  // a window colour that is not white

// The first and last columns of area that hold anything but the background; -1 when none do.
std::pair<int, int> InkColumns(const QImage& image, const QRect& area, const QColor& background) {
  int first = -1;
  int last = -1;
  for (int x = area.left(); x <= area.right(); ++x) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      if (image.pixelColor(x, y) != background) {
        first = first < 0 ? x : first;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

// The same text drawn on its own at x 0 with the same font: where its ink begins and ends.
std::pair<int, int> TextInk(const QString& text, const QFont& font) {
  QImage image(400, kRowHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(0, painter.fontMetrics().ascent()), text);
  }
  return InkColumns(image, image.rect(), Qt::white);
}

}  // namespace

class PaintingTest : public QObject, public FormFixture {
  Q_OBJECT

 public:
  PaintingTest() : FormFixture(Windows::None, Shown::Active) {}

 private slots:
  void init();
  void cleanup();

  void emptyRowRightAfterStartIsInTheSelectionColours();
  void whileTheListIsBuiltTheTitleColumnShowsOnlyItsBackground();
  void marksSitOnTheRowBackground_data();
  void marksSitOnTheRowBackground();
  void textStartsWhereItsColumnPutsIt_data();
  void textStartsWhereItsColumnPutsIt();
  void handleIsPaddedToEightCharacters_data();
  void handleIsPaddedToEightCharacters();
  void emptyTitleWithARecordShowsOnlyItsBackground_data();
  void emptyTitleWithARecordShowsOnlyItsBackground();
  void selectedRowUsesTheSelectionColoursWithoutTheFocus();

 private:
  StringGrid* Grid() const { return form_->StringGrid1; }
  // Runs the real rebuild once so that the list counts as loaded, then empties it so that the
  // test's own rows are the only ones. False when the rebuild left the list unloaded.
  [[nodiscard]] bool LoadAndEmptyTheList();
  // Writes a row as a rebuild would, its record owned by the form from then on.
  void WriteRow(int row, const QString& title, const QImage* mark, const QString& handle,
                const QString& owner);
  QImage Grab() const { return Grid()->viewport()->grab().toImage(); }
  QColor Window() const { return Grid()->palette().color(QPalette::Active, QPalette::Base); }
  QColor Highlight() const {
    return Grid()->palette().color(QPalette::Active, QPalette::Highlight);
  }
  void TintWindowColour();
};

void PaintingTest::init() {
  QVERIFY(Start());
}

void PaintingTest::cleanup() {
  Stop();
}

bool PaintingTest::LoadAndEmptyTheList() {
  form_->RefreshButtonClick(form_->RefreshButton);
  if (form_->ListUpdating()) {
    qWarning("the rebuild left the list marked as being built");
    return false;
  }
  for (int row = 0; row < Grid()->RowCount(); ++row) {
    delete Grid()->Objects(0, row);
    Grid()->SetObjects(0, row, nullptr);
  }
  Grid()->SetRowCount(1);
  for (int col = 0; col < Grid()->ColCount(); ++col) {
    Grid()->Cols(col).Clear();
  }
  return true;
}

void PaintingTest::WriteRow(int row, const QString& title, const QImage* mark,
                            const QString& handle, const QString& owner) {
  if (Grid()->RowCount() <= row) {
    Grid()->SetRowCount(row + 1);
  }
  auto* record = new WindowClass;
  record->Bitmap = mark;
  Grid()->SetCells(0, row, title);
  Grid()->SetObjects(0, row, record);
  Grid()->SetCells(1, row, handle);
  Grid()->SetCells(2, row, owner);
}

void PaintingTest::TintWindowColour() {
  QPalette colours = Grid()->palette();
  colours.setColor(QPalette::Base, kTintedWindow);
  Grid()->setPalette(colours);
}

void PaintingTest::emptyRowRightAfterStartIsInTheSelectionColours() {
  QVERIFY(form_->ListUpdating());
  QCOMPARE(Grid()->RowCount(), 1);
  QVERIFY(!Grid()->hasFocus());
  QCOMPARE(Grid()->ColWidths(0) + Grid()->ColWidths(1) + Grid()->ColWidths(2), 568);
  const QImage image = Grab();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool inRow = x < 568 && y < kRowHeight;
      QCOMPARE(image.pixelColor(x, y), inRow ? Highlight() : Window());
    }
  }
}

void PaintingTest::whileTheListIsBuiltTheTitleColumnShowsOnlyItsBackground() {
  QVERIFY(form_->ListUpdating());
  WriteRow(1, QStringLiteral("A titled window"), &form_->Image1->Picture(),
           QStringLiteral("4194307"), QStringLiteral("xterm"));
  const QImage image = Grab();
  const QRect title = Grid()->CellRect(0, 1);
  QCOMPARE(InkColumns(image, title, Window()), std::make_pair(-1, -1));
  QVERIFY(InkColumns(image, Grid()->CellRect(1, 1), Window()).first >= 0);
  QVERIFY(InkColumns(image, Grid()->CellRect(2, 1), Window()).first >= 0);

  // Once the list is loaded, the same row shows its title and mark.
  QVERIFY(LoadAndEmptyTheList());
  WriteRow(1, QStringLiteral("A titled window"), &form_->Image1->Picture(),
           QStringLiteral("4194307"), QStringLiteral("xterm"));
  QVERIFY(InkColumns(Grab(), Grid()->CellRect(0, 1), Window()).first >= 0);
}

void PaintingTest::marksSitOnTheRowBackground_data() {
  QTest::addColumn<bool>("key");
  QTest::addColumn<bool>("selected");
  QTest::addColumn<bool>("tinted");
  for (bool key : {false, true}) {
    for (bool selected : {false, true}) {
      for (bool tinted : {false, true}) {
        QTest::addRow("%s, %s, %s", key ? "key" : "ball", selected ? "selected" : "not selected",
                      tinted ? "tinted window" : "style's window colour")
            << key << selected << tinted;
      }
    }
  }
}

void PaintingTest::marksSitOnTheRowBackground() {
  QFETCH(bool, key);
  QFETCH(bool, selected);
  QFETCH(bool, tinted);
  QVERIFY(LoadAndEmptyTheList());
  if (tinted) {
    TintWindowColour();
  }
  const QImage* mark = key ? &form_->Image2->Picture() : &form_->Image1->Picture();
  const QStringList& table = key ? kKey : kBall;
  WriteRow(0, QStringLiteral("first"), nullptr, QStringLiteral("1"), QString());
  WriteRow(1, QStringLiteral("Marked"), mark, QStringLiteral("2"), QString());
  Grid()->SetRow(selected ? 1 : 0);
  const QColor background = selected ? Highlight() : Window();
  const QImage image = Grab();
  const QRect cell = Grid()->CellRect(0, 1);
  QCOMPARE(mark->width(), table.first().size());
  QCOMPARE(mark->height(), table.size());
  for (int y = 0; y < table.size(); ++y) {
    for (int x = 0; x < table[y].size(); ++x) {
      const int digit = QString(table[y][x]).toInt(nullptr, 16);
      const QColor expected = digit == 15 ? background : QColor(kPalette[digit]);
      QCOMPARE(image.pixelColor(cell.left() + 2 + x, cell.top() + y), expected);
    }
  }
  // Around the mark, the row's background.
  for (int y = 0; y < kRowHeight; ++y) {
    QCOMPARE(image.pixelColor(cell.left(), cell.top() + y), background);
    QCOMPARE(image.pixelColor(cell.left() + 1, cell.top() + y), background);
    QCOMPARE(image.pixelColor(cell.left() + 2 + mark->width(), cell.top() + y), background);
  }
}

void PaintingTest::textStartsWhereItsColumnPutsIt_data() {
  QTest::addColumn<int>("col");   // 0 the title, 2 the owner
  QTest::addColumn<int>("mark");  // 0 none, 1 ball, 2 key
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("offset");
  QTest::newRow("title after the ball") << 0 << 1 << "Window Manager" << 29;
  QTest::newRow("title after the key") << 0 << 2 << " < No window title >" << 35;
  QTest::newRow("title of a record without a mark") << 0 << 0 << "Window Manager" << 2;
  QTest::newRow("long title runs to the cell's end") << 0 << 1 << QString(80, u'W') << 29;
  QTest::newRow("owner at the cell edge") << 2 << 0 << "Quandrel" << 0;
}

void PaintingTest::textStartsWhereItsColumnPutsIt() {
  QFETCH(int, col);
  QFETCH(int, mark);
  QFETCH(QString, text);
  QFETCH(int, offset);
  QVERIFY(LoadAndEmptyTheList());
  const QImage* pictures[] = {nullptr, &form_->Image1->Picture(), &form_->Image2->Picture()};
  WriteRow(0, QStringLiteral("first"), nullptr, QString(), QString());
  WriteRow(1, col == 0 ? text : QStringLiteral("title"), pictures[mark], QStringLiteral("77"),
           col == 2 ? text : QStringLiteral("owner"));
  const QImage image = Grab();
  const QRect cell = Grid()->CellRect(col, 1);
  const int markEnd = mark == 0 ? 0 : 2 + pictures[mark]->width();
  const QRect textArea(cell.left() + markEnd, cell.top(), cell.width() - markEnd, cell.height());
  const auto [first, last] = InkColumns(image, textArea, Window());
  const auto [textFirst, textLast] = TextInk(text, Grid()->font());
  QVERIFY(textFirst >= 0);
  QCOMPARE(first, cell.left() + offset + textFirst);
  if (cell.left() + offset + textLast <= cell.right()) {
    QCOMPARE(last, cell.left() + offset + textLast);
  } else {
    // Cut only by the next cell's fill: ink up to the cell's last columns.
    QVERIFY(last >= cell.right() - 8);
  }
}

void PaintingTest::handleIsPaddedToEightCharacters_data() {
  QTest::addColumn<QString>("handle");
  QTest::addColumn<QString>("drawn");
  QTest::newRow("five digits") << "12345"
                               << "   12345";
  QTest::newRow("one digit") << "7"
                             << "       7";
  QTest::newRow("eight digits") << "41943047"
                                << "41943047";
  QTest::newRow("ten digits, drawn whole") << "4294967295"
                                           << "4294967295";
}

void PaintingTest::handleIsPaddedToEightCharacters() {
  QFETCH(QString, handle);
  QFETCH(QString, drawn);
  // Columns 1 and 2 are painted whatever the state of the list.
  for (bool loaded : {false, true}) {
    if (loaded) {
      QVERIFY(LoadAndEmptyTheList());
    }
    WriteRow(0, QStringLiteral("first"), nullptr, QString(), QString());
    WriteRow(1, QStringLiteral("title"), &form_->Image1->Picture(), handle, QString());
    const QImage image = Grab();
    const QRect cell = Grid()->CellRect(1, 1);
    const auto [first, last] = InkColumns(image, cell, Window());
    const auto [textFirst, textLast] = TextInk(drawn, Grid()->font());
    // The padding is blanks: the ink begins one blank's width further in per missing digit.
    const auto blanks = std::max<qsizetype>(0, 8 - handle.size());
    const int blanksWidth = QFontMetrics(Grid()->font()).horizontalAdvance(QString(blanks, u' '));
    QCOMPARE(first, cell.left() + 30 + blanksWidth + TextInk(handle, Grid()->font()).first);
    QCOMPARE(first, cell.left() + 30 + textFirst);
    QCOMPARE(last, cell.left() + 30 + textLast);
  }
}

void PaintingTest::emptyTitleWithARecordShowsOnlyItsBackground_data() {
  QTest::addColumn<bool>("selected");
  QTest::newRow("not selected") << false;
  QTest::newRow("selected") << true;
}

void PaintingTest::emptyTitleWithARecordShowsOnlyItsBackground() {
  QFETCH(bool, selected);
  QVERIFY(LoadAndEmptyTheList());
  WriteRow(0, QStringLiteral("first"), nullptr, QString(), QString());
  WriteRow(1, QString(), &form_->Image1->Picture(), QStringLiteral("5"), QString());
  Grid()->SetRow(selected ? 1 : 0);
  const QImage image = Grab();
  const QRect cell = Grid()->CellRect(0, 1);
  const QColor background = selected ? Highlight() : Window();
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      QCOMPARE(image.pixelColor(x, y), background);
    }
  }
}

void PaintingTest::selectedRowUsesTheSelectionColoursWithoutTheFocus() {
  QVERIFY(LoadAndEmptyTheList());
  WriteRow(0, QStringLiteral("first"), &form_->Image1->Picture(), QStringLiteral("1"),
           QStringLiteral("a"));
  WriteRow(1, QStringLiteral("second"), &form_->Image2->Picture(), QStringLiteral("2"),
           QStringLiteral("b"));
  WriteRow(2, QStringLiteral("third"), &form_->Image1->Picture(), QStringLiteral("3"),
           QStringLiteral("c"));
  Grid()->SetRow(1);
  form_->RefreshButton->setFocus();
  QVERIFY(WaitFor([&] { return form_->RefreshButton->hasFocus(); }));
  const QImage image = Grab();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QRect cell = Grid()->CellRect(col, row);
      const QColor background = row == 1 ? Highlight() : Window();
      // Every cell's last column is clear of text: the row's background.
      for (int y = cell.top(); y <= cell.bottom(); ++y) {
        QCOMPARE(image.pixelColor(cell.right(), y), background);
      }
    }
  }
  // The selected row's handle and owner are drawn in the selection's text colour on its
  // background: the same pixels as the texts drawn that way on their own.
  const QColor highlightText = Grid()->palette().color(QPalette::Active, QPalette::HighlightedText);
  const struct {
    int col;
    QString text;
    int offset;
  } texts[] = {{1, QStringLiteral("       2"), 30}, {2, QStringLiteral("b"), 0}};
  for (const auto& expected : texts) {
    const QRect cell = Grid()->CellRect(expected.col, 1);
    QImage reference(cell.size(), QImage::Format_RGB32);
    reference.fill(Highlight());
    {
      QPainter painter(&reference);
      painter.setFont(Grid()->font());
      painter.setPen(highlightText);
      painter.drawText(QPoint(expected.offset, painter.fontMetrics().ascent()), expected.text);
    }
    QCOMPARE(image.copy(cell).convertToFormat(QImage::Format_RGB32), reference);
  }
  // With the window no longer active the row looks the same, even where the style would give
  // an inactive window other selection colours.
  QPalette colours = Grid()->palette();
  colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::green);
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::red);
  colours.setColor(QPalette::Inactive, QPalette::Base, Qt::yellow);
  Grid()->setPalette(colours);
  QWidget other;
  other.setGeometry(700, 600, 100, 50);
  other.show();
  QVERIFY(QTest::qWaitForWindowExposed(&other, DeadlineMs()));
  QVERIFY(Activate(&other));
  QVERIFY(!form_->isActiveWindow());
  QCOMPARE(Grab(), image);
}

QTEST_MAIN(PaintingTest)
#include "PaintingTest.moc"
