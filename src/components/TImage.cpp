/*
 * Decodes a picture once and keeps it beside the label's pixmap.
 */
#include "components/TImage.h"

TImage::TImage(QWidget* parent) : QLabel(parent) {}

void TImage::setPictureFile(const QString& file) {
  pictureFile_ = file;
  picture_ = QImage(file);
  setPixmap(QPixmap::fromImage(picture_));
}
