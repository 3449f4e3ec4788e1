// Saves the whole X display as a PNG file once the picture has settled (two grabs in a row equal),
// so that a program still drawing after a key press is caught finished.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: quandrel-screenshot FILE.png\n");
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    std::fprintf(stderr, "quandrel-screenshot: no screen\n");
    return 1;
  }
  QImage previous = screen->grabWindow(0).toImage();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 5000) {
    QThread::msleep(200);
    QImage current = screen->grabWindow(0).toImage();
    const bool settled = current == previous;
    previous = std::move(current);
    if (settled) {
      break;
    }
  }
  if (!previous.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "quandrel-screenshot: could not save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
