#pragma once

#include <QImage>
#include <QLabel>

// A hidden image on a form that holds a picture for the program to draw elsewhere.
class TImage : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString PictureFile READ PictureFile WRITE setPictureFile)

 public:
  explicit TImage(QWidget* parent = nullptr);

  QString PictureFile() const { return pictureFile_; }
  // Loads the picture (for example from the resource system) at its own size.
  void setPictureFile(const QString& file);
  const QImage& Picture() const { return picture_; }

 private:
  QString pictureFile_;
  QImage picture_;
};
