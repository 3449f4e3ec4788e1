/*
 * Keeps a section's properties within their limits and passes changes that affect the display to
 * the owning collection, which decides whether the bar repaints now. Most setters compare first,
 * so writing the same value again causes no repaint.
 */
#include "components/HeaderSection.h"

#include <algorithm>

#include "components/HeaderControl.h"
#include "components/HeaderSections.h"

namespace {

constexpr int kWidthLimit = 10000;

}  // namespace

HeaderSection::HeaderSection(HeaderSections* owner) : QObject(owner), owner_(owner) {
  // A new section reads in the direction of its header bar.
  SetParentBiDiMode(true);
}

// The section takes itself out of the collection, so deleting it directly leaves no dangling
// pointer there. During Clear the list is already empty and Remove finds nothing.
HeaderSection::~HeaderSection() {
  if (owner_ != nullptr) {
    owner_->Remove(this);
  }
}

int HeaderSection::Index() const {
  return owner_->IndexOf(this);
}

void HeaderSection::SetAlignment(TAlignment value) {
  if (alignment_ != value) {
    alignment_ = value;
    Changed();
  }
}

void HeaderSection::SetAutoSize(bool value) {
  if (autoSize_ != value) {
    autoSize_ = value;
    Changed();
  }
}

void HeaderSection::SetBiDiMode(TBiDiMode value) {
  // An explicit direction stops following the header bar's.
  if (biDiMode_ != value) {
    biDiMode_ = value;
    parentBiDiMode_ = false;
    Changed();
  }
}

void HeaderSection::SetMaxWidth(int value) {
  // MinWidth wins over a smaller request: with MinWidth 100, a value of 60 is stored as 100, and
  // 20000 as 10000.
  value = std::clamp(value, minWidth_, kWidthLimit);
  if (maxWidth_ != value) {
    maxWidth_ = value;
    if (width_ > maxWidth_) {
      width_ = maxWidth_;
    }
    Changed();
  }
}

void HeaderSection::SetMinWidth(int value) {
  // With MaxWidth 200, a value of 300 is stored as 200, so a larger minimum needs MaxWidth raised
  // first.
  value = std::clamp(value, 0, maxWidth_);
  if (minWidth_ != value) {
    minWidth_ = value;
    if (width_ < minWidth_) {
      width_ = minWidth_;
    }
    Changed();
  }
}

void HeaderSection::SetParentBiDiMode(bool value) {
  // There is no comparison here, so passing true again rereads the bar's current direction.
  // Passing false keeps the direction last taken.
  parentBiDiMode_ = value;
  if (value) {
    const HeaderControl* header = owner_ != nullptr ? owner_->Header() : nullptr;
    biDiMode_ = header != nullptr && header->layoutDirection() == Qt::RightToLeft ? bdRightToLeft
                                                                                  : bdLeftToRight;
  }
  Changed();
}

void HeaderSection::SetStyle(THeaderSectionStyle value) {
  if (style_ != value) {
    style_ = value;
    Changed();
  }
}

void HeaderSection::SetText(const QString& value) {
  if (text_ != value) {
    text_ = value;
    Changed();
  }
}

void HeaderSection::SetWidth(int value) {
  value = std::clamp(value, minWidth_, maxWidth_);
  if (width_ != value) {
    width_ = value;
    Changed();
  }
}

void HeaderSection::Changed() {
  if (owner_ != nullptr) {
    owner_->SectionChanged();
  }
}
