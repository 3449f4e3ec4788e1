/*
 * Tries the reader named by the lower-cased file suffix first, then lets Qt detect the format if
 * that yields no image.
 */
#include "components/ImageFile.h"

#include <QFileInfo>
#include <QImageReader>

QImage ImageFile::Read(const QString& path) {
  const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  if (!format.isEmpty()) {
    QImageReader named(path, format);
    named.setAutoDetectImageFormat(false);
    QImage image = named.read();
    if (!image.isNull()) return image;
  }
  return QImage(path);
}
