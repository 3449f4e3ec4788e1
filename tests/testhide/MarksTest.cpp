// The two list marks as committed: 16-colour pictures whose every pixel matches its table.
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <QtTest>

#include "MarkTables.h"

// The pictures are compiled into a static library; its resources need an explicit start.
static void InitMarkResources() {
  // The macro declares functions of its own and cannot be used inside a namespace, so this
  // function stands outside the unnamed one.
  Q_INIT_RESOURCE(resources);
}

namespace {

using MarkTables::kBall;
using MarkTables::kKey;
using MarkTables::kPalette;

// Puts the value together from little-endian bytes, whatever the host's byte order or the offset's
// alignment. The caller must make sure that four bytes are there.
quint32 Le32(const QByteArray& bytes, int offset) {
  return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 Le16(const QByteArray& bytes, int offset) {
  return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

}  // namespace

// Looks at each picture twice: once as raw bytes, for the format of the file, and once decoded by
// QImage, for the colours.
class MarksTest : public QObject {
  Q_OBJECT

 private slots:
  // Must run before any test opens a path under ":/marks"; QtTest calls it once, ahead of all the
  // others.
  void initTestCase() { InitMarkResources(); }
  void fileIsA16ColourBitmap_data();
  void fileIsA16ColourBitmap();
  void everyPixelMatchesItsTable_data();
  void everyPixelMatchesItsTable();
};

void MarksTest::fileIsA16ColourBitmap_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::newRow("ball") << ":/marks/ball.bmp" << 13 << 13;
  QTest::newRow("key") << ":/marks/key.bmp" << 19 << 8;
}

void MarksTest::fileIsA16ColourBitmap() {
  QFETCH(QString, file);
  QFETCH(int, width);
  QFETCH(int, height);
  QFile bmp(file);
  QVERIFY(bmp.open(QIODevice::ReadOnly));
  const QByteArray bytes = bmp.readAll();
  // 54 bytes of headers and 16 colours of 4 bytes each; more must follow for the pixels. This also
  // keeps the fixed offsets read below within the data.
  QVERIFY(bytes.size() > 54 + 64);
  QCOMPARE(bytes.left(2), QByteArray("BM"));
  QCOMPARE(Le32(bytes, 2), quint32(bytes.size()));
  QCOMPARE(Le32(bytes, 14), 40u);  // the plain information header
  QCOMPARE(Le32(bytes, 18), quint32(width));
  QCOMPARE(Le32(bytes, 22), quint32(height));  // positive: rows run bottom-up
  QCOMPARE(Le16(bytes, 26), quint16(1));       // planes
  QCOMPARE(Le16(bytes, 28), quint16(4));       // bits per pixel
  QCOMPARE(Le32(bytes, 30), 0u);               // no compression
  QCOMPARE(Le32(bytes, 46), 16u);              // colours used
  // Two pixels share a byte and rows are padded to four bytes: 13 pixels take 7 bytes, padded to
  // 8, and 19 take 10, padded to 12.
  const quint32 stride = ((quint32(width) + 1) / 2 + 3) / 4 * 4;
  QCOMPARE(Le32(bytes, 10), quint32(54 + 16 * 4));
  // For the ball this is 54 + 64 + 8 * 13 = 222 bytes, for the key 54 + 64 + 12 * 8 = 214.
  QCOMPARE(quint32(bytes.size()), 54 + 16 * 4 + stride * quint32(height));
  // The colour table is the standard palette, stored blue, green, red, zero.
  for (int i = 0; i < 16; ++i) {
    const int at = 54 + 4 * i;
    const QRgb stored = qRgb(static_cast<quint8>(bytes[at + 2]), static_cast<quint8>(bytes[at + 1]),
                             static_cast<quint8>(bytes[at]));
    // The mask drops the alpha byte, which qRgb() sets to 255.
    QCOMPARE(stored & 0xFFFFFF, kPalette[i]);
    QCOMPARE(static_cast<quint8>(bytes[at + 3]), quint8(0));
  }
}

void MarksTest::everyPixelMatchesItsTable_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("table");
  QTest::newRow("ball") << ":/marks/ball.bmp" << kBall;
  QTest::newRow("key") << ":/marks/key.bmp" << kKey;
}

void MarksTest::everyPixelMatchesItsTable() {
  QFETCH(QString, file);
  QFETCH(QStringList, table);
  const QImage image(file);
  QVERIFY(!image.isNull());
  // The table's size is compared first, because the loops take their limits from the image and
  // index the table with them.
  QCOMPARE(image.height(), table.size());
  QCOMPARE(image.width(), table.first().size());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Each character of the table is a hexadecimal palette index, so an F stands for entry 15.
      const int digit = QString(table[y][x]).toInt(nullptr, 16);
      QCOMPARE(image.pixel(x, y) & 0xFFFFFF, kPalette[digit]);
    }
  }
}

QTEST_MAIN(MarksTest)
#include "MarksTest.moc"
