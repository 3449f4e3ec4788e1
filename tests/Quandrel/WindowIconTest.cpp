// The real program's main window carries the program's icon on X11 (_NET_WM_ICON, which title
// bars and taskbars show): every size rendered from the scalable icon at build time, pixel for
// pixel, whether or not the program has been installed.
#include <xcb/xcb.h>

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <map>
#include <memory>

#include "PrivateDisplay.h"
#include "QuandrelProcess.h"
#include "XClient.h"

namespace {

// _NET_WM_ICON: width, height and width x height ARGB pixels, for each size in turn.
std::map<int, QImage> Icons(const std::vector<std::uint32_t>& values) {
  std::map<int, QImage> icons;
  std::size_t at = 0;
  while (at + 2 <= values.size()) {
    const auto width = static_cast<int>(values[at]);
    const auto height = static_cast<int>(values[at + 1]);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || at + 2 + count > values.size()) {
      break;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        image.setPixel(x, y, values[at + 2 + static_cast<std::size_t>(y * width + x)]);
      }
    }
    icons.emplace(width, image);
    at += 2 + count;
  }
  return icons;
}

// Whether the two show the same picture. The toolkit keeps pixmaps premultiplied by their alpha
// and the property holds them plain again, which may round a translucent edge's colour: they are
// compared premultiplied, a step of rounding allowed.
bool SamePicture(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) {
    return false;
  }
  const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < pa.height(); ++y) {
    for (int x = 0; x < pa.width(); ++x) {
      const QRgb p = pa.pixel(x, y);
      const QRgb q = pb.pixel(x, y);
      if (std::abs(qAlpha(p) - qAlpha(q)) > 1 || std::abs(qRed(p) - qRed(q)) > 1 ||
          std::abs(qGreen(p) - qGreen(q)) > 1 || std::abs(qBlue(p) - qBlue(q)) > 1) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

class WindowIconTest : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowCarriesTheIcon();
};

void WindowIconTest::mainWindowCarriesTheIcon() {
  PrivateDisplay display(QSize(800, 600));
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  QTemporaryDir config;
  QuandrelProcess program(display, config.path());
  const quint32 window = program.Start();
  QVERIFY2(window != 0, program.Output().constData());

  XClient x(display.Name().toLocal8Bit().constData());
  QVERIFY(x.Connected());
  const std::map<int, QImage> icons =
      Icons(x.Values32(window, "_NET_WM_ICON", XCB_ATOM_CARDINAL, 1 << 20));
  QVERIFY2(!icons.empty(), "the main window has no _NET_WM_ICON");
  for (const int size : {16, 24, 32, 48, 64, 128}) {
    const QString file =
        QStringLiteral(QUANDREL_ICON_DIR "/%1x%1/" QUANDREL_APP_ID ".png").arg(size);
    const QImage rendered = QImage(file).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!rendered.isNull(), qPrintable(file));
    const auto found = icons.find(size);
    QVERIFY2(found != icons.end(), qPrintable(QStringLiteral("no %1 x %1 icon").arg(size)));
    QVERIFY2(SamePicture(found->second, rendered),
             qPrintable(QStringLiteral("the %1 x %1 icon differs").arg(size)));
  }
  QVERIFY(program.Exit());
  QCOMPARE(program.Finish(nullptr), 0);
}

QTEST_GUILESS_MAIN(WindowIconTest)
#include "WindowIconTest.moc"
