#pragma once
// Reads a picture file whose name ends in its format (ball.bmp, 16.png) with the toolkit's own
// reader for that format. Left to guess, the toolkit first asks every installed image plugin
// whether it reads the format, loading each one (GIF, ICO, JPEG and its library here), which cost a
// start several milliseconds for pictures it reads itself.

#include <QImage>
#include <QString>

class ImageFile {
 public:
  // A null image when the file cannot be read at all; a file the named format does not read is
  // read as the toolkit would guess it.
  static QImage Read(const QString& path);
};
