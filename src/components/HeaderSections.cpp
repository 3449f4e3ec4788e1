/*
 * Owns the sections in display order and gathers their change notices into repaints of the bar.
 * Updates nest by a counter: while it is above zero notices are dropped, and the EndUpdate that
 * brings it back to zero sends a single one.
 */
#include "components/HeaderSections.h"

#include <algorithm>

#include "components/HeaderControl.h"
#include "components/HeaderSection.h"

HeaderSections::HeaderSections(HeaderControl* header) : header_(header) {}

HeaderSections::~HeaderSections() {
  // The header bar is going: nothing is repainted while the sections go.
  header_ = nullptr;
  Clear();
}

int HeaderSections::Count() const {
  return static_cast<int>(items_.size());
}

HeaderSection* HeaderSections::Items(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

HeaderSection* HeaderSections::Add() {
  auto* section = new HeaderSection(this);
  items_.push_back(section);
  SectionChanged();
  return section;
}

void HeaderSections::Clear() {
  std::vector<HeaderSection*> gone;
  // Each deleted section calls Remove on this collection. Emptying items_ first means those calls
  // find nothing, so the loop's vector is not altered and the bar is notified once, at the end.
  gone.swap(items_);
  for (HeaderSection* section : gone) {
    delete section;
  }
  SectionChanged();
}

void HeaderSections::BeginUpdate() {
  ++updateCount_;
}

void HeaderSections::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored, keeping the counter from going negative.
  if (updateCount_ == 0) {
    return;
  }
  --updateCount_;
  if (updateCount_ == 0) {
    SectionChanged();
  }
}

int HeaderSections::IndexOf(const HeaderSection* section) const {
  const auto it = std::find(items_.begin(), items_.end(), section);
  return it != items_.end() ? static_cast<int>(it - items_.begin()) : -1;
}

void HeaderSections::Remove(HeaderSection* section) {
  const auto it = std::find(items_.begin(), items_.end(), section);
  if (it != items_.end()) {
    items_.erase(it);
    SectionChanged();
  }
}

void HeaderSections::SectionChanged() {
  if (updateCount_ == 0 && header_ != nullptr) {
    header_->SectionsChanged();
  }
}
