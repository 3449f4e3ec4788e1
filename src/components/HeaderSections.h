#pragma once

#include <QObject>
#include <vector>

class HeaderControl;
class HeaderSection;

// The collection of a header bar's sections. Items are owned here.
class HeaderSections : public QObject {
  Q_OBJECT

 public:
  explicit HeaderSections(HeaderControl* header);
  ~HeaderSections() override;

  Q_INVOKABLE int Count() const;
  Q_INVOKABLE HeaderSection* Items(int index) const;
  Q_INVOKABLE HeaderSection* Add();  // a new section with the defaults of a new section
  Q_INVOKABLE void Clear();
  // Holds back the display of section changes until the matching EndUpdate.
  Q_INVOKABLE void BeginUpdate();
  Q_INVOKABLE void EndUpdate();

  HeaderControl* Header() const { return header_; }
  int IndexOf(const HeaderSection* section) const;
  void SectionChanged();
  // A section being destroyed leaves the collection.
  void Remove(HeaderSection* section);

 private:
  HeaderControl* header_;
  std::vector<HeaderSection*> items_;
  int updateCount_ = 0;
};
