/*
 * Lays a row of sections out from left to right by summing their widths, paints them flat, and
 * turns mouse input into width changes or clicks. No section position is stored: painting, hit
 * testing and dragging each add the widths up again, so a width change needs no other bookkeeping.
 * A press chooses between dragging a divider and arming a click, and the move and release handlers
 * follow that choice through dragSection_ and pressedSection_, where -1 means none. Sections with
 * AutoSize are refitted when the sections change or the bar is resized.
 */
#include "components/HeaderControl.h"

#include <QEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <cstdlib>

#include "components/HeaderSection.h"

namespace {

// How far from a divider, on either side, a press still grabs it.
constexpr int kDividerGrip = 3;
// Left free at both ends of a section's text, so a section 100 wide has 92 for it.
constexpr int kTextMargin = 4;

Qt::Alignment HorizontalAlignment(const HeaderSection& section) {
  HeaderSection::TAlignment alignment = section.Alignment();
  // Only a fully right-to-left section mirrors its alignment; the other right-to-left modes
  // change the reading order alone.
  if (section.BiDiMode() == HeaderSection::bdRightToLeft) {
    if (alignment == HeaderSection::taLeftJustify) {
      alignment = HeaderSection::taRightJustify;
    } else if (alignment == HeaderSection::taRightJustify) {
      alignment = HeaderSection::taLeftJustify;
    }
  }
  // Absolute: the mirroring is decided above, not by the text's reading direction.
  switch (alignment) {
    case HeaderSection::taRightJustify:
      return Qt::AlignRight | Qt::AlignAbsolute;
    case HeaderSection::taCenter:
      return Qt::AlignHCenter;
    case HeaderSection::taLeftJustify:
      break;
  }
  return Qt::AlignLeft | Qt::AlignAbsolute;
}

}  // namespace

HeaderControl::HeaderControl(QWidget* parent) : QWidget(parent), sections_(this) {
  setFocusPolicy(Qt::NoFocus);
  // Moves must arrive with no button held, or the cursor could not change while the pointer hovers
  // over a divider.
  setMouseTracking(true);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
}

int HeaderControl::Left() const {
  return x();
}

void HeaderControl::SetLeft(int /*left*/) {
  // The bar is aligned to the top of its parent, which keeps it at the parent's left edge; a
  // stored or assigned left edge has nothing to move.
}

// The widths set by AdjustAutoSizes may lead back here; adjusting_ keeps such a call from starting
// another round of sharing, while the repaint is still asked for.
void HeaderControl::SectionsChanged() {
  if (!adjusting_) {
    AdjustAutoSizes();
  }
  update();
}

QStringList HeaderControl::SectionItems() const {
  QStringList items;
  for (int i = 0; i < sections_.Count(); ++i) {
    const HeaderSection* section = sections_.Items(i);
    const QMetaObject* meta = section->metaObject();
    QStringList pairs;
    // Starting at the offset leaves out inherited properties such as objectName, matching what
    // SetSectionItems accepts.
    for (int p = meta->propertyOffset(); p < meta->propertyCount(); ++p) {
      const QMetaProperty property = meta->property(p);
      const QVariant value = property.read(section);
      const QString text =
          property.isEnumType()
              ? QString::fromLatin1(property.enumerator().valueToKey(value.toInt()))
              : value.toString();
      pairs << QString::fromLatin1(property.name()) + u'=' + text;
    }
    items << pairs.join(u';');
  }
  return items;
}

void HeaderControl::SetSectionItems(const QStringList& items) {
  // The bracket spans clearing and refilling, so the half-built states in between are not
  // displayed.
  sections_.BeginUpdate();
  sections_.Clear();
  for (const QString& item : items) {
    HeaderSection* section = sections_.Add();
    const QMetaObject* meta = section->metaObject();
    for (const QString& pair : item.split(u';', Qt::SkipEmptyParts)) {
      // Split at the first equals sign, so a value may contain more of them. A pair without one,
      // or with nothing before it, is skipped.
      const qsizetype equals = pair.indexOf(u'=');
      if (equals <= 0) {
        continue;
      }
      const QByteArray name = pair.left(equals).trimmed().toLatin1();
      // Only the section's own properties; an unknown name must not become a dynamic property.
      const int index = meta->indexOfProperty(name.constData());
      // An unknown name gives -1 and an inherited property an index below the offset, so this one
      // test turns both away. The text is converted to the property's type by write.
      if (index >= meta->propertyOffset()) {
        meta->property(index).write(section, pair.mid(equals + 1));
      }
    }
  }
  sections_.EndUpdate();
}

// An index past the last section gives the total width of them all, and a negative one gives 0.
int HeaderControl::SectionLeft(int index) const {
  int left = 0;
  for (int i = 0; i < index && i < sections_.Count(); ++i) {
    left += sections_.Items(i)->Width();
  }
  return left;
}

int HeaderControl::SectionAt(int x) const {
  int left = 0;
  for (int i = 0; i < sections_.Count(); ++i) {
    const int width = sections_.Items(i)->Width();
    // The right edge belongs to the next section, so neighbours never both match and a section of
    // width 0 is never found.
    if (x >= left && x < left + width) {
      return i;
    }
    left += width;
  }
  return -1;
}

int HeaderControl::DividerAt(int x) const {
  // The last divider within reach wins, so that a section dragged down to nothing can be pulled
  // out again from under its neighbour's divider.
  int found = -1;
  // With widths 100 and 0 both dividers lie at 100; a press at 102 is within reach of both and
  // takes section 1, the empty one.
  int right = 0;
  for (int i = 0; i < sections_.Count(); ++i) {
    right += sections_.Items(i)->Width();
    if (std::abs(x - right) <= kDividerGrip) {
      found = i;
    }
  }
  return found;
}

void HeaderControl::AdjustAutoSizes() {
  // Sections with AutoSize share what the other sections leave of the bar's width.
  int autoCount = 0;
  int fixed = 0;
  for (int i = 0; i < sections_.Count(); ++i) {
    const HeaderSection* section = sections_.Items(i);
    if (section->AutoSize()) {
      ++autoCount;
    } else {
      fixed += section->Width();
    }
  }
  if (autoCount == 0) {
    return;
  }
  adjusting_ = true;
  // Zero when the fixed sections alone fill or exceed the bar; the sections with AutoSize are then
  // given no width.
  const int free = std::max(0, width() - fixed);
  int given = 0;
  int seen = 0;
  for (int i = 0; i < sections_.Count(); ++i) {
    HeaderSection* section = sections_.Items(i);
    if (section->AutoSize()) {
      ++seen;
      // The last one takes the remainder, so rounding leaves no gap: 100 free pixels among three
      // give 33, 33 and 34.
      const int share = seen == autoCount ? free - given : free / autoCount;
      section->SetWidth(share);
      given += share;
    }
  }
  adjusting_ = false;
}

void HeaderControl::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QPalette& colours = palette();
  const QColor face = colours.color(QPalette::Active, QPalette::Button);
  const QColor light = colours.color(QPalette::Active, QPalette::Light);
  const QColor dark = colours.color(QPalette::Active, QPalette::Dark);
  painter.fillRect(rect(), face);
  painter.setFont(font());
  painter.setPen(colours.color(QPalette::Active, QPalette::ButtonText));

  int left = 0;
  for (int i = 0; i < sections_.Count(); ++i) {
    const HeaderSection* section = sections_.Items(i);
    const int width = section->Width();
    if (width > 0 && section->Style() == HeaderSection::hsText && !section->Text().isEmpty()) {
      const QRect textArea(left + kTextMargin, 0, std::max(0, width - 2 * kTextMargin), height());
      QTextOption option(HorizontalAlignment(*section) | Qt::AlignVCenter);
      option.setWrapMode(QTextOption::NoWrap);
      // Every mode except bdLeftToRight reads from right to left, including those whose alignment
      // is not mirrored.
      option.setTextDirection(
          section->BiDiMode() == HeaderSection::bdLeftToRight ? Qt::LeftToRight : Qt::RightToLeft);
      const QString text =
          painter.fontMetrics().elidedText(section->Text(), Qt::ElideRight, textArea.width());
      painter.save();
      // Clipped to the whole section rather than the text area, so glyphs cannot spill into a
      // neighbour; save and restore confine the clip to this text.
      painter.setClipRect(QRect(left, 0, width, height()));
      painter.drawText(QRectF(textArea), text, option);
      painter.restore();
    }
    // Flat sections: an etched divider at each right edge, no button frame.
    left += width;
    // By now left is the section's right edge, so the two lines take its last two pixel columns.
    // The text pen is put back afterwards for the next section.
    painter.setPen(dark);
    painter.drawLine(left - 2, 2, left - 2, height() - 3);
    painter.setPen(light);
    painter.drawLine(left - 1, 2, left - 1, height() - 3);
    painter.setPen(colours.color(QPalette::Active, QPalette::ButtonText));
  }
  painter.setPen(dark);
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void HeaderControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const int x = qRound(event->position().x());
  dragSection_ = DividerAt(x);
  if (dragSection_ >= 0) {
    const HeaderSection* section = sections_.Items(dragSection_);
    // Remembers how far off the divider the press landed, so it does not jump to the pointer.
    // Grabbed at 102 with the divider at 100, the offset is 2, and moving to 150 puts the divider
    // at 148.
    dragOffset_ = x - (SectionLeft(dragSection_) + section->Width());
    pressedSection_ = -1;
  } else {
    pressedSection_ = SectionAt(x);
  }
  event->accept();
}

void HeaderControl::mouseMoveEvent(QMouseEvent* event) {
  const int x = qRound(event->position().x());
  if (dragSection_ < 0) {
    if (event->buttons() == Qt::NoButton) {
      if (DividerAt(x) >= 0) {
        setCursor(Qt::SplitHCursor);
      } else {
        unsetCursor();
      }
    }
    QWidget::mouseMoveEvent(event);
    return;
  }
  HeaderSection* section = sections_.Items(dragSection_);
  // Sections can be replaced from code during a drag; a null one ends it here.
  if (section == nullptr) {
    dragSection_ = -1;
    return;
  }
  const int before = section->Width();
  section->SetWidth(x - dragOffset_ - SectionLeft(dragSection_));
  // Compared with the width read back from the section, so a move that leaves it unchanged is not
  // reported.
  if (section->Width() != before) {
    emit OnSectionResize(this, section);
  }
  event->accept();
}

void HeaderControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const bool dragged = dragSection_ >= 0;
  // Both states are reset before the signal goes out, so a slot finds no press still pending.
  dragSection_ = -1;
  const int pressed = pressedSection_;
  pressedSection_ = -1;
  if (!dragged && pressed >= 0 && pressed == SectionAt(qRound(event->position().x()))) {
    HeaderSection* section = sections_.Items(pressed);
    if (section != nullptr && section->AllowClick()) {
      emit OnSectionClick(this, section);
    }
  }
  event->accept();
}

void HeaderControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AdjustAutoSizes();
}

void HeaderControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) {
    for (int i = 0; i < sections_.Count(); ++i) {
      HeaderSection* section = sections_.Items(i);
      if (section->ParentBiDiMode()) {
        // Assigns the value already held, and only to sections that follow the parent; those with
        // a direction of their own are left alone.
        section->SetParentBiDiMode(true);
      }
    }
  }
}
