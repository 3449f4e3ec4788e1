#pragma once

#include <QString>

// Root of the objects a grid cell can hold; the grid never owns them.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // In words, what the object makes its grid cell show besides the cell's text (a picture drawn
  // there, say), for assistive technology; empty when nothing.
  virtual QString Description() const { return {}; }
};
