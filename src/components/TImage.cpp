#include "components/TImage.h"

#include "components/ImageFile.h"

TImage::TImage(QWidget* parent) : QLabel(parent) {}

void TImage::setPictureFile(const QString& file) {
  pictureFile_ = file;
  picture_ = ImageFile::Read(file);
  setPixmap(QPixmap::fromImage(picture_));
}
