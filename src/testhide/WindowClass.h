#pragma once

#include <QImage>
#include <QString>

#include "components/TObject.h"
#include "platform/WinApi.h"

// The record behind one row of the window list: the listed window and the mark painted before
// its title. The mark belongs to one of the form's hidden images, whose accessible name says in
// words what the mark means.
class WindowClass : public TObject {
 public:
  HWND WindowHandle = 0;
  const QImage* Bitmap = nullptr;
  QString MarkName;

  QString Description() const override { return MarkName; }
};
