// The header bar and its sections on a real display: the published properties as the form
// storage reads and writes them, the width limits, dragging dividers, and the section texts.
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "Activate.h"
#include "EventBarrier.h"
#include "PaintCounter.h"
#include "Wait.h"
#include "components/HeaderControl.h"
#include "components/HeaderSection.h"
#include "components/HeaderSections.h"

namespace {

// The bar's height in pixels. The mouse positions at y 9 are about its middle, and pictures of it
// are cut to two rows less to leave out the bottom edge.
constexpr int kHeight = 19;

// Gives the names in the order they are declared, so comparing the list finds a renamed, missing,
// added or moved value.
QStringList Keys(const QMetaEnum& enumeration) {
  QStringList keys;
  for (int i = 0; i < enumeration.keyCount(); ++i) {
    keys << QString::fromLatin1(enumeration.key(i));
  }
  return keys;
}

// The columns of a picture that hold anything but the background, within [from, to).
std::pair<int, int> InkColumns(const QImage& image, int from, int to, const QColor& background) {
  // Stays -1 when no column differs from the background, which callers use as the sign of an empty
  // picture.
  int first = -1;
  int last = -1;
  for (int x = from; x < to; ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixelColor(x, y) != background) {
        first = first < 0 ? x : first;
        last = x;
        // One differing pixel is enough for a column. This leaves only the inner loop, and the
        // next column follows.
        break;
      }
    }
  }
  // Both ends are included, so the ink is last - first + 1 columns wide.
  return {first, last};
}

// The ink columns of the text as the toolkit draws it alone, with the font, in a box of the given
// size, aligned as given: where the text would stand at a margin of 0.
std::pair<int, int> ReferenceInk(const QFont& font, const QString& text, QSize box,
                                 Qt::Alignment alignment, const QColor& background,
                                 const QColor& ink) {
  QPixmap picture(box);
  // A new pixmap has undefined content, and leftovers would count as ink.
  picture.fill(background);
  {
    // The painter has a block of its own so that it has finished with the pixmap before the
    // picture is read.
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(ink);
    QTextOption option(alignment | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(QRectF(QPointF(0, 0), QSizeF(box)), text, option);
  }
  // The bottom two rows are cut off just as in the pictures of the bar, so ink there cannot make
  // the two results differ.
  const QImage image = picture.toImage().copy(0, 0, box.width(), kHeight - 2);
  return InkColumns(image, 0, box.width(), background);
}

}  // namespace

// Each test works on a fresh, empty bar, 600 pixels wide, in a shown window. Tests add sections,
// act through the mouse, the setters or the property names, and then compare widths, signals or
// pictures.
class HeaderControlTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this before every test function and every data row, and cleanup() after each, so
  // no section or width carries over.
  void init();
  void cleanup();

  void publishedPropertiesByName();
  void enumerationsByIdentifier_data();
  void enumerationsByIdentifier();
  void newSectionHasTheDefaults();
  void widthLimits_data();
  void widthLimits();
  void sectionItemsDescribeTheSections();
  void draggingADividerReportsEveryWidthLive();
  void dragStopsAtTheSectionLimits();
  void widthSetFromCodeIsNotReported();
  void leftStaysWhereTheAlignmentPutsIt();
  void updateBracketsHoldBackTheDisplay();
  void sectionTextFollowsItsAlignment_data();
  void sectionTextFollowsItsAlignment();
  void clickOnASectionThatAllowsIt();
  void takesNoFocus();
  void removedSectionLeavesTheCollection();
  void autoSizeSectionsShareTheRest();

 private:
  HeaderSection* AddSection(const QString& text, int width);
  // Waits until the window is active and nothing more is on its way to the bar: a barrier passed
  // brings the bar no paint. False when that did not come within the deadline.
  [[nodiscard]] bool Settled(const PaintCounter& paints);

  // The bar in a window of its own, with a barrier below it that can take the focus.
  std::unique_ptr<QWidget> window_;
  // The window owns both this and the barrier as its children, so neither is deleted by hand.
  HeaderControl* header_ = nullptr;
  EventBarrier* barrier_ = nullptr;
};

void HeaderControlTest::init() {
  window_ = std::make_unique<QWidget>();
  window_->setGeometry(100, 100, 700, kHeight + 4);
  header_ = new HeaderControl(window_.get());
  // Tests that share out the remaining width count on these 600 pixels.
  header_->setGeometry(0, 0, 600, kHeight);
  barrier_ = new EventBarrier(window_.get());
  barrier_->setGeometry(0, kHeight, 700, 4);
  // Without this the barrier could not hold the focus that takesNoFocus() needs some other widget
  // to have.
  barrier_->setFocusPolicy(Qt::StrongFocus);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get(), DeadlineMs()));
}

void HeaderControlTest::cleanup() {
  // Deletes the bar and the barrier with the window, after which the two pointers would dangle, so
  // they are cleared.
  window_.reset();
  header_ = nullptr;
  barrier_ = nullptr;
}

bool HeaderControlTest::Settled(const PaintCounter& paints) {
  // Activation comes first because it may bring a paint itself, which the wait below then takes
  // in.
  if (!Activate(window_.get())) {
    return false;
  }
  return WaitFor([&] {
    // Read afresh on every try: a paint that arrives during one pass spoils only that try, and the
    // next may succeed.
    const int before = paints.count;
    return barrier_->Pass() && paints.count == before;
  });
}

// Adds at the end and goes through the same setters as other code, so the width is held to the new
// section's default limits of 0 and 10000.
HeaderSection* HeaderControlTest::AddSection(const QString& text, int width) {
  HeaderSection* section = header_->Sections()->Add();
  section->SetText(text);
  section->SetWidth(width);
  return section;
}

void HeaderControlTest::publishedPropertiesByName() {
  const QMetaObject& meta = HeaderSection::staticMetaObject;
  QStringList names;
  // Starting at the offset leaves out the properties inherited from the base class, such as
  // objectName.
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
    names << QString::fromLatin1(meta.property(i).name());
  }
  QCOMPARE(names, QStringList({"Alignment", "AllowClick", "AutoSize", "BiDiMode", "MaxWidth",
                               "MinWidth", "ParentBiDiMode", "Style", "Text", "Width"}));
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
    QVERIFY(meta.property(i).isReadable());
    QVERIFY(meta.property(i).isWritable());
  }
  // The identifiers are what stored forms contain, so renaming one would make existing
  // descriptions unreadable.
  QCOMPARE(Keys(QMetaEnum::fromType<HeaderSection::TAlignment>()),
           QStringList({"taLeftJustify", "taRightJustify", "taCenter"}));
  QCOMPARE(Keys(QMetaEnum::fromType<HeaderSection::TBiDiMode>()),
           QStringList({"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
                        "bdRightToLeftReadingOnly"}));
  QCOMPARE(Keys(QMetaEnum::fromType<HeaderSection::THeaderSectionStyle>()),
           QStringList({"hsText", "hsOwnerDraw"}));

  // The bar hands out its sections and left edge by name too.
  QCOMPARE(header_->property("Sections").value<HeaderSections*>(), header_->Sections());
  QCOMPARE(header_->property("Left").toInt(), header_->Left());
}

void HeaderControlTest::enumerationsByIdentifier_data() {
  QTest::addColumn<QString>("property");
  QTest::addColumn<QString>("identifier");
  QTest::newRow("alignment") << "Alignment"
                             << "taCenter";
  QTest::newRow("alignment right") << "Alignment"
                                   << "taRightJustify";
  QTest::newRow("direction") << "BiDiMode"
                             << "bdRightToLeftReadingOnly";
  QTest::newRow("style") << "Style"
                         << "hsOwnerDraw";
}

void HeaderControlTest::enumerationsByIdentifier() {
  QFETCH(QString, property);
  QFETCH(QString, identifier);
  HeaderSection* section = header_->Sections()->Add();
  const QMetaObject* meta = section->metaObject();
  // A misspelt property gives index -1 and with it an invalid property, which the next check
  // catches.
  const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(qPrintable(property)));
  QVERIFY(metaProperty.isEnumType());
  // The value is passed as text; Qt's property system looks the identifier up in the enumeration.
  QVERIFY(metaProperty.write(section, identifier));
  const int value = metaProperty.read(section).toInt();
  // Going back from number to name shows that this very value was stored, not merely that the
  // write was accepted.
  QCOMPARE(QString::fromLatin1(metaProperty.enumerator().valueToKey(value)), identifier);
  // A word that is no identifier changes nothing.
  QVERIFY(!metaProperty.write(section, QStringLiteral("taSideways")));
  // The refused word must leave the earlier value, not fall back to the first one of the
  // enumeration.
  QCOMPARE(metaProperty.read(section).toInt(), value);
}

void HeaderControlTest::newSectionHasTheDefaults() {
  // With one section already there, index 1 for the next shows that Add() appends.
  AddSection(QStringLiteral("before"), 80);
  HeaderSection* section = header_->Sections()->Add();
  QCOMPARE(header_->Sections()->Count(), 2);
  QCOMPARE(section->Index(), 1);
  QCOMPARE(header_->Sections()->Items(1), section);
  QCOMPARE(section->Width(), 50);
  QCOMPARE(section->MinWidth(), 0);
  QCOMPARE(section->MaxWidth(), 10000);
  QCOMPARE(section->Text(), QString());
  QCOMPARE(section->Alignment(), HeaderSection::taLeftJustify);
  QVERIFY(section->AllowClick());
  QVERIFY(!section->AutoSize());
  QCOMPARE(section->Style(), HeaderSection::hsText);
  QVERIFY(section->ParentBiDiMode());
  QCOMPARE(section->BiDiMode(), HeaderSection::bdLeftToRight);

  // The reading direction comes from the bar, until a section is given its own.
  header_->setLayoutDirection(Qt::RightToLeft);
  // A section that follows its bar changes together with it, and one added later starts with the
  // bar's direction at that moment.
  QCOMPARE(section->BiDiMode(), HeaderSection::bdRightToLeft);
  QCOMPARE(header_->Sections()->Add()->BiDiMode(), HeaderSection::bdRightToLeft);
  section->SetBiDiMode(HeaderSection::bdLeftToRight);
  // Setting a direction also ends the following, without a separate call.
  QVERIFY(!section->ParentBiDiMode());
  // The bar is turned both ways, since a section still following it would end up right to left
  // after the second call.
  header_->setLayoutDirection(Qt::LeftToRight);
  header_->setLayoutDirection(Qt::RightToLeft);
  QCOMPARE(section->BiDiMode(), HeaderSection::bdLeftToRight);
  section->SetParentBiDiMode(true);
  // Following again takes over the bar's present direction at once, without waiting for its next
  // change.
  QCOMPARE(section->BiDiMode(), HeaderSection::bdRightToLeft);
}

// Each row writes one property and gives all three values expected afterwards, because moving a
// limit can move the width too.
void HeaderControlTest::widthLimits_data() {
  QTest::addColumn<QString>("property");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("minWidth");
  QTest::addColumn<int>("maxWidth");
  QTest::addColumn<int>("width");
  // Starting from MinWidth 10, MaxWidth 200, Width 100.
  QTest::newRow("width inside") << "Width" << 150 << 10 << 200 << 150;
  QTest::newRow("width above max") << "Width" << 500 << 10 << 200 << 200;
  QTest::newRow("width below min") << "Width" << 3 << 10 << 200 << 10;
  QTest::newRow("width negative") << "Width" << -40 << 10 << 200 << 10;
  QTest::newRow("max above 10000") << "MaxWidth" << 20000 << 10 << 10000 << 100;
  // A maximum below the minimum is raised to it: 5 becomes 10, and the width of 100 is then cut to
  // 10. The minimum does not give way.
  QTest::newRow("max below min") << "MaxWidth" << 5 << 10 << 10 << 10;
  QTest::newRow("max below width") << "MaxWidth" << 60 << 10 << 60 << 60;
  QTest::newRow("min negative") << "MinWidth" << -7 << 0 << 200 << 100;
  // A minimum above the maximum is lowered to it: 300 becomes 200, and the width of 100 is pulled
  // up to 200.
  QTest::newRow("min above max") << "MinWidth" << 300 << 200 << 200 << 200;
  QTest::newRow("min above width") << "MinWidth" << 120 << 120 << 200 << 120;
}

void HeaderControlTest::widthLimits() {
  QFETCH(QString, property);
  QFETCH(int, value);
  QFETCH(int, minWidth);
  QFETCH(int, maxWidth);
  QFETCH(int, width);
  HeaderSection* section = header_->Sections()->Add();
  section->SetMaxWidth(200);
  section->SetMinWidth(10);
  // Set last, when both limits are in place; 100 lies between them and is taken as it is.
  section->SetWidth(100);
  // Written by name, as the form storage writes it.
  QVERIFY(section->setProperty(qPrintable(property), value));
  QCOMPARE(section->MinWidth(), minWidth);
  QCOMPARE(section->MaxWidth(), maxWidth);
  QCOMPARE(section->Width(), width);
}

void HeaderControlTest::sectionItemsDescribeTheSections() {
  // One string for each section, as Name=value pairs between semicolons. Properties left out keep
  // their defaults.
  header_->setProperty(
      "SectionItems",
      QStringList({"Alignment=taCenter;AllowClick=False;Text=First;Width=120",
                   "Style=hsOwnerDraw;BiDiMode=bdRightToLeft;MaxWidth=90;Width=300;Unknown=1"}));
  HeaderSections* sections = header_->Sections();
  QCOMPARE(sections->Count(), 2);
  QCOMPARE(sections->Items(0)->Text(), QStringLiteral("First"));
  QCOMPARE(sections->Items(0)->Width(), 120);
  QCOMPARE(sections->Items(0)->Alignment(), HeaderSection::taCenter);
  QVERIFY(!sections->Items(0)->AllowClick());
  QCOMPARE(sections->Items(1)->Style(), HeaderSection::hsOwnerDraw);
  QCOMPARE(sections->Items(1)->BiDiMode(), HeaderSection::bdRightToLeft);
  // Giving BiDiMode in the text has the same side effect as the setter: the section no longer
  // follows the bar.
  QVERIFY(!sections->Items(1)->ParentBiDiMode());
  // The 300 asked for is held to the MaxWidth of 90 given in the same string.
  QCOMPARE(sections->Items(1)->Width(), 90);
  // QObject's setProperty() would create a dynamic property for an unknown name, so this checks
  // that the name was really dropped.
  QVERIFY(!sections->Items(1)->property("Unknown").isValid());
  // Reading gives every published property, defaults included, in the order of their declaration,
  // and booleans in lower case although "False" was written.
  QCOMPARE(header_->SectionItems().at(0),
           QStringLiteral("Alignment=taCenter;AllowClick=false;AutoSize=false;"
                          "BiDiMode=bdLeftToRight;MaxWidth=10000;MinWidth=0;ParentBiDiMode=true;"
                          "Style=hsText;Text=First;Width=120"));
  // Read back and written again, the description gives the same sections.
  const QStringList items = header_->SectionItems();
  // Writing replaces the sections; had it added to them, four strings would come back.
  // ParentBiDiMode=true must also survive BiDiMode standing before it in the same string, although
  // setting a direction turns it off.
  header_->SetSectionItems(items);
  QCOMPARE(header_->SectionItems(), items);
}

void HeaderControlTest::draggingADividerReportsEveryWidthLive() {
  AddSection(QStringLiteral("Window Title"), 318);
  HeaderSection* second = AddSection(QStringLiteral("Window Handle"), 100);
  AddSection(QStringLiteral("Owner Application"), 150);
  QSignalSpy resized(header_, &HeaderControl::OnSectionResize);
  // The right edge of the second section, at x 418. Dragging it must size that section, not the
  // third one that begins there.
  const int divider = 318 + 100;
  QCOMPARE(header_->cursor().shape(), Qt::ArrowCursor);
  // One pixel to the left of the edge already counts as the divider, and the cursor shows it
  // before any button is pressed.
  QTest::mouseMove(header_, QPoint(divider - 1, 9));
  QVERIFY(WaitFor([&] { return header_->cursor().shape() == Qt::SplitHCursor; }));

  QTest::mousePress(header_, Qt::LeftButton, {}, QPoint(divider - 1, 9));
  // Taking hold of the divider changes no width, so it reports nothing.
  QCOMPARE(resized.count(), 0);
  QTest::mouseMove(header_, QPoint(divider + 19, 9));
  // The width follows the distance from where the button went down: from 417 to 437 is 20 more, so
  // 100 becomes 120.
  QCOMPARE(second->Width(), 120);
  QCOMPARE(resized.count(), 1);
  QCOMPARE(resized.at(0).at(0).value<HeaderControl*>(), header_);
  QCOMPARE(resized.at(0).at(1).value<HeaderSection*>(), second);
  QTest::mouseMove(header_, QPoint(divider - 41, 9));
  // Counted from the press again and not from the last move: 377 is 40 less than 417, so 100
  // becomes 60.
  QCOMPARE(second->Width(), 60);
  QCOMPARE(resized.count(), 2);
  // A move that leaves the width as it is reports nothing.
  QTest::mouseMove(header_, QPoint(divider - 41, 12));
  QCOMPARE(resized.count(), 2);
  QTest::mouseRelease(header_, Qt::LeftButton, {}, QPoint(divider - 41, 12));
  // The release itself reports nothing, as the last width was already reported during the drag.
  QCOMPARE(resized.count(), 2);
  // The neighbours keep their widths; the third section only shifts.
  QCOMPARE(header_->Sections()->Items(0)->Width(), 318);
  QCOMPARE(header_->Sections()->Items(2)->Width(), 150);
  // After the release, moving the mouse sizes nothing.
  QTest::mouseMove(header_, QPoint(500, 9));
  QCOMPARE(second->Width(), 60);
  QCOMPARE(resized.count(), 2);
}

void HeaderControlTest::dragStopsAtTheSectionLimits() {
  HeaderSection* first = AddSection(QStringLiteral("a"), 100);
  first->SetMinWidth(40);
  first->SetMaxWidth(150);
  QSignalSpy resized(header_, &HeaderControl::OnSectionResize);
  QTest::mousePress(header_, Qt::LeftButton, {}, QPoint(100, 9));
  QTest::mouseMove(header_, QPoint(5, 9));
  // The mouse asks for 100 - 95 = 5, and the section stops at its minimum of 40.
  QCOMPARE(first->Width(), 40);
  QTest::mouseMove(header_, QPoint(400, 9));
  // Having been stopped at one limit does not end the drag: the same one goes on to 400 and stops
  // at the maximum of 150.
  QCOMPARE(first->Width(), 150);
  QTest::mouseRelease(header_, Qt::LeftButton, {}, QPoint(400, 9));
  // Two changes of width, two reports, with the widths already limited.
  QCOMPARE(resized.count(), 2);

  // A section dragged down to nothing can be pulled out again: where two dividers meet, the
  // later section's is taken.
  first->SetMinWidth(0);
  // Only possible as a plain start after the drag left 150; the new minimum of 0 has no effect on
  // the width by itself.
  first->SetWidth(100);
  HeaderSection* second = AddSection(QStringLiteral("b"), 80);
  // The second section ends at 100 + 80 = 180. Moving 90 to the left asks for -10, which the
  // minimum of 0 stops.
  QTest::mousePress(header_, Qt::LeftButton, {}, QPoint(180, 9));
  QTest::mouseMove(header_, QPoint(90, 9));
  QTest::mouseRelease(header_, Qt::LeftButton, {}, QPoint(90, 9));
  QCOMPARE(second->Width(), 0);
  // Both dividers are now at x 100. If the first section's were taken, its width would grow to 130
  // and the second would stay at 0 for good.
  QTest::mousePress(header_, Qt::LeftButton, {}, QPoint(100, 9));
  QTest::mouseMove(header_, QPoint(130, 9));
  QTest::mouseRelease(header_, Qt::LeftButton, {}, QPoint(130, 9));
  QCOMPARE(first->Width(), 100);
  QCOMPARE(second->Width(), 30);
}

void HeaderControlTest::widthSetFromCodeIsNotReported() {
  HeaderSection* section = AddSection(QStringLiteral("a"), 100);
  QSignalSpy resized(header_, &HeaderControl::OnSectionResize);
  section->SetWidth(70);
  section->setProperty("Width", 90);
  // A width cut by a new limit is no drag either, so going from 90 to 50 stays silent like the two
  // direct changes.
  section->SetMaxWidth(50);
  QCOMPARE(section->Width(), 50);
  QCOMPARE(resized.count(), 0);
}

// A new left edge is accepted without an error but has no effect, by the setter and by name alike,
// so a stored Left cannot push the bar away from its parent's edge.
void HeaderControlTest::leftStaysWhereTheAlignmentPutsIt() {
  QWidget parent;
  auto* header = new HeaderControl(&parent);
  header->setGeometry(0, 46, 300, kHeight);
  header->SetLeft(50);
  QCOMPARE(header->Left(), 0);
  QVERIFY(header->setProperty("Left", 50));
  QCOMPARE(header->x(), 0);
  QCOMPARE(header->property("Left").toInt(), 0);
}

void HeaderControlTest::updateBracketsHoldBackTheDisplay() {
  HeaderSection* section = AddSection(QStringLiteral("a"), 100);
  // Counts the bar's paints from here on; the tests below compare the count after each passed
  // barrier.
  PaintCounter paints(header_);
  // An activation or expose that comes late would add a paint of its own.
  QVERIFY(Settled(paints));
  // Settling may have taken any number of paints, so the count starts over.
  paints.count = 0;
  // Outside an update, a change is on the screen once the posted events are handled.
  section->SetText(QStringLiteral("b"));
  QVERIFY(barrier_->Pass());
  // Exactly one: the change neither goes unpainted nor paints twice.
  QCOMPARE(paints.count, 1);

  // From here the changes are kept but not shown: a text, a width and a whole new section, each of
  // which would otherwise ask for a paint.
  header_->Sections()->BeginUpdate();
  section->SetText(QStringLiteral("c"));
  section->SetWidth(140);
  header_->Sections()->Add();
  QVERIFY(barrier_->Pass());
  // The barrier has passed, so a paint that had been asked for would have been counted by now.
  QCOMPARE(paints.count, 1);
  header_->Sections()->EndUpdate();
  QVERIFY(barrier_->Pass());
  // Three changes held back give one paint when the update ends.
  QCOMPARE(paints.count, 2);
}

void HeaderControlTest::sectionTextFollowsItsAlignment_data() {
  QTest::addColumn<int>("alignment");
  QTest::addColumn<int>("direction");
  QTest::addColumn<QString>("where");
  QTest::newRow("left") << int(HeaderSection::taLeftJustify) << int(HeaderSection::bdLeftToRight)
                        << "left";
  QTest::newRow("right") << int(HeaderSection::taRightJustify) << int(HeaderSection::bdLeftToRight)
                         << "right";
  QTest::newRow("centre") << int(HeaderSection::taCenter) << int(HeaderSection::bdLeftToRight)
                          << "centre";
  // Right to left swaps the sides, so a left-justified text stands at the right. The reading-only
  // direction leaves the side alone.
  QTest::newRow("left, mirrored") << int(HeaderSection::taLeftJustify)
                                  << int(HeaderSection::bdRightToLeft) << "right";
  QTest::newRow("left, reading only") << int(HeaderSection::taLeftJustify)
                                      << int(HeaderSection::bdRightToLeftReadingOnly) << "left";
}

void HeaderControlTest::sectionTextFollowsItsAlignment() {
  QFETCH(int, alignment);
  QFETCH(int, direction);
  QFETCH(QString, where);
  // A section in front puts the tested one at x 100 to 300, so a text placed from the bar's edge
  // instead of the section's would be noticed.
  AddSection(QStringLiteral("first"), 100);
  HeaderSection* section = AddSection(QStringLiteral("Window Handle"), 200);
  section->SetAlignment(static_cast<HeaderSection::TAlignment>(alignment));
  section->SetBiDiMode(static_cast<HeaderSection::TBiDiMode>(direction));
  const QImage image = header_->grab().toImage();
  const QColor face = header_->palette().color(QPalette::Active, QPalette::Button);
  // Inside the section, clear of its divider and the bar's bottom edge.
  const QImage inside = image.copy(0, 0, image.width(), kHeight - 2);
  // The last three columns before x 300 belong to the divider and would count as ink.
  const auto [first, last] = InkColumns(inside, 100, 300 - 3, face);
  // Also fails for -1, when no text was drawn at all.
  QVERIFY(first > 100);
  const int textWidth = last - first + 1;
  // Keeps a stray mark of a few pixels from passing as the text.
  QVERIFY(textWidth > 30);
  // The text stands in the section less a margin of 4 pixels on either side, to the pixel: as the
  // toolkit draws it in a box that wide, moved in by the section's left edge and the margin.
  constexpr int kMargin = 4;
  // AlignAbsolute keeps left and right as they are named, whatever layout direction the painter
  // has.
  const Qt::Alignment aligned = where == "left"    ? Qt::AlignLeft | Qt::AlignAbsolute
                                : where == "right" ? Qt::AlignRight | Qt::AlignAbsolute
                                                   : Qt::AlignHCenter;
  // The box is 200 - 2 x 4 = 192 pixels wide, and its first column corresponds to x 104 in the
  // bar.
  const auto [refFirst, refLast] =
      ReferenceInk(header_->font(), section->Text(), QSize(200 - 2 * kMargin, kHeight), aligned,
                   face, header_->palette().color(QPalette::Active, QPalette::ButtonText));
  QVERIFY(refFirst >= 0);
  // Comparing both ends also finds a text that begins in the right place but is cut off or drawn
  // with another font.
  QCOMPARE(first, 100 + kMargin + refFirst);
  QCOMPARE(last, 100 + kMargin + refLast);
  // An owner-drawn section leaves its text to its owner.
  section->SetStyle(HeaderSection::hsOwnerDraw);
  const QImage ownerDrawn = header_->grab().toImage().copy(0, 0, image.width(), kHeight - 2);
  // The same columns that held the text are now empty, so the bar draws no text in place of the
  // owner.
  QCOMPARE(InkColumns(ownerDrawn, 100, 300 - 3, face).first, -1);
}

void HeaderControlTest::clickOnASectionThatAllowsIt() {
  AddSection(QStringLiteral("a"), 100);
  HeaderSection* second = AddSection(QStringLiteral("b"), 100);
  QSignalSpy clicked(header_, &HeaderControl::OnSectionClick);
  // x 150 is the middle of the second section, well away from the dividers at 100 and 200.
  QTest::mouseClick(header_, Qt::LeftButton, {}, QPoint(150, 9));
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(clicked.at(0).at(1).value<HeaderSection*>(), second);
  second->SetAllowClick(false);
  QTest::mouseClick(header_, Qt::LeftButton, {}, QPoint(150, 9));
  // The count stays at 1: a section that does not allow clicks swallows the click without a
  // signal.
  QCOMPARE(clicked.count(), 1);
  // A divider drag is no click.
  second->SetAllowClick(true);
  // x 200 is the second section's divider. Clicks are allowed again, so only the place of the
  // press can keep this from being one, even though the mouse does not move.
  QTest::mousePress(header_, Qt::LeftButton, {}, QPoint(200, 9));
  QTest::mouseRelease(header_, Qt::LeftButton, {}, QPoint(200, 9));
  QCOMPARE(clicked.count(), 1);
}

void HeaderControlTest::takesNoFocus() {
  QCOMPARE(header_->focusPolicy(), Qt::NoFocus);
  AddSection(QStringLiteral("a"), 100);
  // In an inactive window no widget has the focus, so the bar's lack of it would prove nothing.
  QVERIFY(Activate(window_.get()));
  barrier_->setFocus();
  // The focus arrives with later events on a real display, so it is waited for before the click
  // that must not take it.
  QVERIFY(WaitFor([&] { return barrier_->hasFocus(); }));
  QTest::mouseClick(header_, Qt::LeftButton, {}, QPoint(50, 9));
  // Lets everything the click set off be handled first; a check right after it could miss a focus
  // change still on its way.
  QVERIFY(barrier_->Pass());
  QVERIFY(!header_->hasFocus());
  QVERIFY(barrier_->hasFocus());
}

void HeaderControlTest::removedSectionLeavesTheCollection() {
  AddSection(QStringLiteral("a"), 100);
  HeaderSection* second = AddSection(QStringLiteral("b"), 100);
  AddSection(QStringLiteral("c"), 100);
  // Deleting the section directly is allowed: it takes itself out of the collection, and those
  // behind it move up, so "c" goes from index 2 to 1.
  delete second;
  QCOMPARE(header_->Sections()->Count(), 2);
  QCOMPARE(header_->Sections()->Items(1)->Text(), QStringLiteral("c"));
  QCOMPARE(header_->Sections()->Items(1)->Index(), 1);
  header_->Sections()->Clear();
  QCOMPARE(header_->Sections()->Count(), 0);
  // An empty bar paints nothing but its face.
  const QImage empty = header_->grab().toImage().copy(0, 0, 600, kHeight - 2);
  const QColor face = header_->palette().color(QPalette::Active, QPalette::Button);
  // Not even a divider remains, as any column that differs from the face would give a position.
  QCOMPARE(InkColumns(empty, 0, empty.width(), face).first, -1);
}

void HeaderControlTest::autoSizeSectionsShareTheRest() {
  AddSection(QStringLiteral("fixed"), 100);
  HeaderSection* stretching = AddSection(QStringLiteral("rest"), 50);
  stretching->SetAutoSize(true);
  // The bar's 600 less the fixed 100.
  QCOMPARE(stretching->Width(), 500);
  header_->resize(700, kHeight);
  // A wider bar gives its 100 extra pixels to the stretching section only.
  QCOMPARE(stretching->Width(), 600);
  HeaderSection* another = AddSection(QStringLiteral("more"), 50);
  another->SetAutoSize(true);
  QCOMPARE(stretching->Width() + another->Width(), 600);
  // The 600 pixels left are divided equally between two such sections, whatever widths they had
  // before.
  QCOMPARE(stretching->Width(), 300);
  // Never beyond a section's own limit.
  another->SetMaxWidth(100);
  // The limit cuts the share of 300 to 100. The 200 pixels this frees do not go to the other
  // section, which is still 300 wide at the end.
  QCOMPARE(another->Width(), 100);
  stretching->SetAutoSize(false);
  another->SetAutoSize(false);
  header_->resize(300, kHeight);
  // Without AutoSize the width last given stays as an ordinary one, even when the bar becomes
  // narrower than its sections together.
  QCOMPARE(stretching->Width(), 300);
}

// Widgets need a QApplication, which this main function creates before it runs the tests.
QTEST_MAIN(HeaderControlTest)
#include "HeaderControlTest.moc"
