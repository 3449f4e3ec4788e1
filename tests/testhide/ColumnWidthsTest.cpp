// The header bar of the main form and the grid columns it sizes: the designed sections, the
// column following a dragged divider live, and what does not change a column.
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "FormFixture.h"
#include "Wait.h"
#include "components/HeaderControl.h"
#include "components/HeaderSection.h"

// Drives the header bar of the form from code and with simulated mouse events, then compares the
// grid's three column widths with what each action should leave. init() and cleanup() run around
// each test function and each data row, and the tests expect to begin with the widths 318, 100 and
// 150. Columns() takes the snapshot that the checks compare. The tests keep two paths apart: a
// divider dragged by the mouse emits OnSectionResize and reaches the grid at once, while a width
// set from code reaches it only through ApplySectionWidths().
class ColumnWidthsTest : public QObject, public FormFixture {
  Q_OBJECT

 public:
  ColumnWidthsTest() : FormFixture(Windows::None, Shown::Exposed) {}

 private slots:
  void init();
  void cleanup();

  void designedSections_data();
  void designedSections();
  void columnsStartWithTheSectionWidths();
  void draggedDividerSizesItsColumnLive();
  void widthSetFromCodeSizesNoColumn();
  void sectionWithoutAColumnSizesNothing();
  void applySectionWidthsTakesTheSectionsThereAre();
  void draggingInsideTheGridSizesNothing();
  void headerStaysAtTheLeftEdge();
  void headerDoesNotScrollWithTheGrid();

 private:
  // The grid's three column widths, for a comparison at the caller.
  QList<int> Columns() const;
};

void ColumnWidthsTest::init() {
  // A failed QVERIFY in init() makes QtTest skip the test function that would have followed, so no
  // test runs against a form that did not start.
  QVERIFY(Start());
}

void ColumnWidthsTest::cleanup() {
  Stop();
}

// Returns values and checks nothing itself, because a failing QCOMPARE returns only from the
// function it stands in; made here, the check would not end the test.
QList<int> ColumnWidthsTest::Columns() const {
  return {form_->StringGrid1->ColWidths(0), form_->StringGrid1->ColWidths(1),
          form_->StringGrid1->ColWidths(2)};
}

void ColumnWidthsTest::designedSections_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("width");
  QTest::newRow("title") << 0 << "Window Title" << 318;
  QTest::newRow("handle") << 1 << "Window Handle" << 100;
  QTest::newRow("owner") << 2 << "Owner Application" << 150;
}

void ColumnWidthsTest::designedSections() {
  QFETCH(int, index);
  QFETCH(QString, text);
  QFETCH(int, width);
  HeaderSections* sections = form_->HeaderControl1->Sections();
  // Checked before Items(index) is called, so that the index from the data row is known to lie in
  // range.
  QCOMPARE(sections->Count(), 3);
  const HeaderSection* section = sections->Items(index);
  // Read as the form storage reads them: by name, enumerations as identifiers.
  const auto identifier = [section](const char* name) {
    // An unknown property name gives index -1 and an invalid property, and a value without an
    // identifier gives a null key. Both end as an empty string, so the comparison fails instead of
    // the lookup crashing.
    const QMetaProperty property =
        section->metaObject()->property(section->metaObject()->indexOfProperty(name));
    return QString::fromLatin1(property.enumerator().valueToKey(property.read(section).toInt()));
  };
  QCOMPARE(section->property("Text").toString(), text);
  QCOMPARE(section->property("Width").toInt(), width);
  QCOMPARE(identifier("Alignment"), QStringLiteral("taCenter"));
  QCOMPARE(identifier("BiDiMode"), QStringLiteral("bdLeftToRight"));
  QCOMPARE(identifier("Style"), QStringLiteral("hsText"));
  QCOMPARE(section->property("AllowClick").toBool(), true);
  QCOMPARE(section->property("AutoSize").toBool(), false);
  QCOMPARE(section->property("ParentBiDiMode").toBool(), true);
  QCOMPARE(section->property("MaxWidth").toInt(), 10000);
  QCOMPARE(section->property("MinWidth").toInt(), 0);
}

void ColumnWidthsTest::columnsStartWithTheSectionWidths() {
  // The state is pinned first: the widths must already be in place while ListUpdating() is true.
  QVERIFY(form_->ListUpdating());
  // The parentheses around the list keep the preprocessor from taking its commas as separators of
  // macro arguments.
  QCOMPARE(Columns(), (QList<int>{318, 100, 150}));
  QCOMPARE(form_->StringGrid1->ColCount(), 3);
}

void ColumnWidthsTest::draggedDividerSizesItsColumnLive() {
  HeaderControl* header = form_->HeaderControl1;
  QSignalSpy resized(header, &HeaderControl::OnSectionResize);
  const int y = header->height() / 2;
  // The right edge of section 1: section 0 ends at 318 and section 1 is 100 wide, so the divider
  // lies at 418.
  const int divider = 318 + 100;
  QTest::mousePress(header, Qt::LeftButton, {}, QPoint(divider, y));
  // The pointer goes to 443, and 443 - 318, the left edge of the section, gives the new width of
  // 125.
  QTest::mouseMove(header, QPoint(divider + 25, y));
  QCOMPARE(Columns(), (QList<int>{318, 125, 150}));
  // The pointer goes back past the starting point to 378, which leaves 378 - 318 = 60.
  QTest::mouseMove(header, QPoint(divider - 40, y));
  // Before the button is released the column already has the section's width.
  QCOMPARE(header->Sections()->Items(1)->Width(), 60);
  QCOMPARE(Columns(), (QList<int>{318, 60, 150}));
  // The next column has to move along: it begins where the narrowed one ends, at 378.
  QCOMPARE(form_->StringGrid1->CellRect(2, 0).left(), 318 + 60);
  // One signal for each of the two moves; the press alone reports nothing.
  QCOMPARE(resized.count(), 2);
  // Released where the last move ended, so the release must not alter the widths again.
  QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(divider - 40, y));
  QCOMPARE(Columns(), (QList<int>{318, 60, 150}));
  QCOMPARE(header->Sections()->Items(0)->Width(), 318);
  QCOMPARE(header->Sections()->Items(2)->Width(), 150);
}

void ColumnWidthsTest::widthSetFromCodeSizesNoColumn() {
  QSignalSpy resized(form_->HeaderControl1, &HeaderControl::OnSectionResize);
  form_->HeaderControl1->Sections()->Items(1)->SetWidth(80);
  // The second way to set a width, through the property system, must stay as silent as SetWidth().
  form_->HeaderControl1->Sections()->Items(0)->setProperty("Width", 200);
  QCOMPARE(resized.count(), 0);
  QCOMPARE(Columns(), (QList<int>{318, 100, 150}));
}

void ColumnWidthsTest::sectionWithoutAColumnSizesNothing() {
  HeaderControl* header = form_->HeaderControl1;
  // Becomes the section with index 3, while the grid has only columns 0 to 2.
  HeaderSection* extra = header->Sections()->Add();
  extra->SetWidth(10);
  // The handler is called directly, because SetWidth() emits no signal that would bring control
  // there.
  form_->HeaderControl1SectionResize(header, extra);
  QCOMPARE(Columns(), (QList<int>{318, 100, 150}));
  // Dragged by the user, it reports its resizes; still no column follows.
  QSignalSpy resized(header, &HeaderControl::OnSectionResize);
  const int y = header->height() / 2;
  // The right edge of the extra section, at 578; moving it 5 to the left leaves a width of 5.
  const int divider = 318 + 100 + 150 + 10;
  QTest::mousePress(header, Qt::LeftButton, {}, QPoint(divider, y));
  QTest::mouseMove(header, QPoint(divider - 5, y));
  QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(divider - 5, y));
  QCOMPARE(extra->Width(), 5);
  QCOMPARE(resized.count(), 1);
  QCOMPARE(Columns(), (QList<int>{318, 100, 150}));
}

void ColumnWidthsTest::applySectionWidthsTakesTheSectionsThereAre() {
  HeaderSections* sections = form_->HeaderControl1->Sections();
  sections->Items(0)->SetWidth(200);
  sections->Items(1)->SetWidth(90);
  sections->Items(2)->SetWidth(60);
  // A fourth section, whose 33 must not turn up in any column.
  sections->Add()->SetWidth(33);
  form_->ApplySectionWidths();
  QCOMPARE(Columns(), (QList<int>{200, 90, 60}));
  // With only two sections, the third column keeps its width.
  sections->Clear();
  sections->Add()->SetWidth(111);
  sections->Add()->SetWidth(222);
  form_->ApplySectionWidths();
  QCOMPARE(Columns(), (QList<int>{111, 222, 60}));
  // With no sections at all the call must leave the columns as they are, not set them to zero.
  sections->Clear();
  form_->ApplySectionWidths();
  QCOMPARE(Columns(), (QList<int>{111, 222, 60}));
}

void ColumnWidthsTest::draggingInsideTheGridSizesNothing() {
  QWidget* view = form_->StringGrid1->viewport();
  // The right edges of columns 0 and 1, where a grid with adjustable columns would let the user
  // take hold of a border.
  for (int border : {318, 418}) {
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(border, 5));
    QTest::mouseMove(view, QPoint(border + 30, 5));
    // Moves both ways, so that neither widening nor narrowing goes unnoticed.
    QTest::mouseMove(view, QPoint(border - 50, 5));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(border - 50, 5));
    // Checked inside the loop, since the second border is at 418 only if the first drag changed
    // nothing.
    QCOMPARE(Columns(), (QList<int>{318, 100, 150}));
  }
  QCOMPARE(form_->HeaderControl1->Sections()->Items(0)->Width(), 318);
}

void ColumnWidthsTest::headerStaysAtTheLeftEdge() {
  HeaderControl* header = form_->HeaderControl1;
  // setProperty() returns true only for a declared property, so Left is there and accepts the
  // write; the header stays at 0 all the same.
  QVERIFY(header->setProperty("Left", 50));
  QCOMPARE(header->x(), 0);
  form_->resize(form_->width() + 40, form_->height());
  // Waits for the header to take the form's new width, so that its position is read after the
  // layout has reacted.
  QVERIFY(WaitFor([&] { return header->width() == form_->width(); }));
  QCOMPARE(header->x(), 0);
  QCOMPARE(header->property("Left").toInt(), 0);
  QCOMPARE(header->focusPolicy(), Qt::NoFocus);
}

void ColumnWidthsTest::headerDoesNotScrollWithTheGrid() {
  StringGrid* grid = form_->StringGrid1;
  // The columns now add up to 318 + 100 + 2000 = 2418, enough to give the grid a horizontal scroll
  // range.
  grid->SetColWidths(2, 2000);
  QVERIFY(WaitFor([&] { return grid->horizontalScrollBar()->maximum() > 0; }));
  const QImage before = form_->HeaderControl1->grab().toImage();
  grid->horizontalScrollBar()->setValue(300);
  // Proves that the grid really scrolled; without it, the equal header pictures would say nothing.
  QCOMPARE(grid->CellRect(0, 0).left(), -300);
  QCOMPARE(form_->HeaderControl1->grab().toImage(), before);
}

QTEST_MAIN(ColumnWidthsTest)
#include "ColumnWidthsTest.moc"
