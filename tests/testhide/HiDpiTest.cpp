// The main window on screens of 1.5 and 2 screen pixels to the toolkit's logical pixel, set the
// two ways a desktop sets it: the toolkit's scale factor and the X resource Xft.dpi. The form
// must open as designed, only larger: its designed place and size scaled, every control inside
// its client area, every column inside its width, the marks crisp; and the placement it saves is
// in screen pixels with the pixels per inch it was saved at, restored as saved.
//
// The scale is fixed when the toolkit starts, so each case runs the form in a child process (this
// program with -child) on a display of its own, and reads what the child reports of its layout.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ChildProcess.h"
#include "MarkTables.h"
#include "PrivateDisplay.h"
#include "Wait.h"
#include "components/HeaderControl.h"
#include "components/HeaderSection.h"
#include "components/HeaderSections.h"
#include "components/StringGrid.h"
#include "components/TApplication.h"
#include "testhide/TForm1.h"

namespace {

using MarkTables::kBall;
using MarkTables::kPalette;

const QByteArray kMainTitle = "Window Manager";
// The form's designed outer rectangle and its client's minimum, at 96 pixels per inch.
const QRect kDesigned(190, 121, 595, 359);

// ----- the child: the form at the scale its environment sets ----------------------------------

// Shows the form; once a line arrives on standard input it writes its layout to standard output
// and a picture of the grid to the file given, and ends, saving its settings as it goes.
int RunChild(int argc, char** argv) {
  const QString picture = QString::fromLocal8Bit(argv[2]);
  TApplication app(argc, argv);
  auto form = std::make_unique<TForm1>();
  form->show();
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    input.setEnabled(false);
    const qreal ratio = form->devicePixelRatioF();
    std::printf("ratio %g\n", ratio);
    std::printf("form %d %d\n", form->width(), form->height());
    std::printf("minimum %d %d\n", form->minimumWidth(), form->minimumHeight());
    for (QWidget* control : form->findChildren<QWidget*>()) {
      if (control->isWindow() || !control->isVisibleTo(form.get())) {
        continue;
      }
      const QRect r(control->mapTo(form.get(), QPoint(0, 0)), control->size());
      std::printf("control %s %d %d %d %d\n", qPrintable(control->objectName()), r.x(), r.y(),
                  r.width(), r.height());
    }
    HeaderSections* sections = form->HeaderControl1->Sections();
    for (int i = 0; i < sections->Count(); ++i) {
      std::printf("section %d\n", sections->Items(i)->Width());
    }
    form->RefreshButton->click();
    // The row of the form's own window carries the titled window's mark, 2 pixels in.
    StringGrid* grid = form->StringGrid1;
    for (int row = 0; row < grid->RowCount(); ++row) {
      if (grid->Cells(0, row) == QString::fromLatin1(kMainTitle)) {
        // A desktop of many windows (fluxbox keeps some forty) puts the row below the view.
        grid->SetRow(row);
        const QRect cell = grid->CellRect(0, row);
        std::printf("mark %d %d\n", qRound((cell.left() + 2) * ratio), qRound(cell.top() * ratio));
        break;
      }
    }
    grid->viewport()->grab().toImage().save(picture, "PNG");
    std::fflush(stdout);
    QCoreApplication::quit();
  });
  const int code = TApplication::exec();
  form.reset();
  return code;
}

// ----- the test --------------------------------------------------------------------------------

int Scaled(int designed, double scale) {
  return qRound(designed * scale);
}

// What the child reported, line by line, split into words.
QList<QStringList> Lines(const QByteArray& output) {
  QList<QStringList> lines;
  for (const QByteArray& line : output.split('\n')) {
    if (!line.isEmpty()) {
      lines.append(QString::fromLatin1(line).split(u' '));
    }
  }
  return lines;
}

QString Describe(const std::optional<QRect>& r) {
  return r ? QStringLiteral("%1,%2 %3x%4").arg(r->x()).arg(r->y()).arg(r->width()).arg(r->height())
           : QStringLiteral("none");
}

bool Near(const QRect& a, const QRect& b) {
  const auto near = [](int x, int y) { return std::abs(x - y) <= 1; };
  return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) &&
         near(a.height(), b.height());
}

}  // namespace

class HiDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void formOpensWholeAndScaled_data();
  void formOpensWholeAndScaled();
  void storedPlaceBetweenLogicalPixelsComesBackExactly_data();
  void storedPlaceBetweenLogicalPixelsComesBackExactly();

 private:
  // Starts the child on the display; answers its main window, 0 when none came.
  quint32 StartChild(QProcess& child, PrivateDisplay& display, const QString& config,
                     const QByteArray& scaleFactor, const QString& picture);
};

quint32 HiDpiTest::StartChild(QProcess& child, PrivateDisplay& display, const QString& config,
                              const QByteArray& scaleFactor, const QString& picture) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display.Name());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), config);
  environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
  if (!scaleFactor.isEmpty()) {
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scaleFactor));
  }
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  TieToTest(child);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-child"), picture});
  if (!child.waitForStarted(DeadlineMs())) {
    return 0;
  }
  quint32 window = 0;
  WaitFor([&] {
    const std::vector<quint32> windows = display.ClientsTitled(kMainTitle);
    window = windows.size() == 1 && display.Framed(windows.front()) ? windows.front() : 0;
    return window != 0 || child.state() != QProcess::Running;
  });
  return window;
}

void HiDpiTest::formOpensWholeAndScaled_data() {
  QTest::addColumn<QByteArray>("scaleFactor");  // QT_SCALE_FACTOR, none when empty
  QTest::addColumn<int>("dotsPerInch");         // Xft.dpi, none when 0
  QTest::addColumn<double>("scale");            // screen pixels to a designed pixel
  QTest::newRow("designed") << QByteArray() << 0 << 1.0;
  QTest::newRow("QT_SCALE_FACTOR=1.5") << QByteArray("1.5") << 0 << 1.5;
  QTest::newRow("QT_SCALE_FACTOR=2") << QByteArray("2") << 0 << 2.0;
  QTest::newRow("Xft.dpi 144") << QByteArray() << 144 << 1.5;
  QTest::newRow("Xft.dpi 192") << QByteArray() << 192 << 2.0;
}

void HiDpiTest::formOpensWholeAndScaled() {
  QFETCH(QByteArray, scaleFactor);
  QFETCH(int, dotsPerInch);
  QFETCH(double, scale);
  PrivateDisplay display(QSize(2560, 1600), dotsPerInch);
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  QTemporaryDir config;
  QVERIFY(config.isValid());
  const QString picture = config.filePath(QStringLiteral("grid.png"));
  const QRect expected(Scaled(kDesigned.x(), scale), Scaled(kDesigned.y(), scale),
                       Scaled(kDesigned.width(), scale), Scaled(kDesigned.height(), scale));

  QProcess child;
  const quint32 window = StartChild(child, display, config.path(), scaleFactor, picture);
  QVERIFY2(window != 0, "the form's window did not come");
  // The toolkit sizes the client in its logical pixels: a screen pixel of rounding. Its place is
  // exact, though no logical pixel be there.
  QVERIFY2(WaitFor([&] {
             const auto outer = display.OuterRect(window);
             return outer && outer->topLeft() == expected.topLeft() && Near(*outer, expected);
           }),
           qPrintable(QStringLiteral("outer %1, expected %2")
                          .arg(Describe(display.OuterRect(window)), Describe(expected))));
  const QRect outer = *display.OuterRect(window);
  const std::optional<QRect> client = display.ClientRect(window);
  QVERIFY(client.has_value());
  const QSize frame = outer.size() - client->size();

  child.write("report\n");
  QVERIFY(child.waitForFinished(DeadlineMs()));
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QCOMPARE(child.exitCode(), 0);
  double ratio = 0;
  QSize form;
  QSize minimum;
  int sectionsEnd = 0;
  int controls = 0;
  QPoint mark(-1, -1);
  for (const QStringList& words : Lines(child.readAllStandardOutput())) {
    if (words[0] == u"ratio") {
      ratio = words[1].toDouble();
    } else if (words[0] == u"form") {
      form = QSize(words[1].toInt(), words[2].toInt());
    } else if (words[0] == u"minimum") {
      minimum = QSize(words[1].toInt(), words[2].toInt());
    } else if (words[0] == u"control") {
      ++controls;
      const QRect control(words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt());
      QVERIFY2(QRect(QPoint(0, 0), form).contains(control),
               qPrintable(QStringLiteral("%1 at %2 lies outside the client area %3x%4")
                              .arg(words[1], Describe(control))
                              .arg(form.width())
                              .arg(form.height())));
    } else if (words[0] == u"section") {
      sectionsEnd += words[1].toInt();
    } else if (words[0] == u"mark") {
      mark = QPoint(words[1].toInt(), words[2].toInt());
    }
  }
  QVERIFY(ratio > 0);
  // The designed minimum outer size, 595 x 106, in screen pixels, less the frame: in the toolkit's
  // logical pixels, rounded up.
  const QSize expectedMinimum(
      static_cast<int>(std::ceil((Scaled(595, scale) - frame.width()) / ratio)),
      static_cast<int>(std::ceil((Scaled(106, scale) - frame.height()) / ratio)));
  QCOMPARE(minimum, expectedMinimum);
  QVERIFY2(controls >= 10, "the child reported too few controls");
  QVERIFY2(
      sectionsEnd > 0 && sectionsEnd <= form.width(),
      qPrintable(QStringLiteral("the columns end at %1 of %2").arg(sectionsEnd).arg(form.width())));

  // Each pixel of the mark is a square of whole screen pixels: 2 x 2 at 2, 1 x 1 at 1.5.
  const QImage grid(picture);
  QVERIFY(!grid.isNull());
  QVERIFY2(mark.x() >= 0, "no row of the form's own window");
  const int factor = static_cast<int>(std::floor(ratio + 1e-6));
  for (int y = 0; y < kBall.size(); ++y) {
    for (int x = 0; x < kBall[y].size(); ++x) {
      const int digit = QString(kBall[y][x]).toInt(nullptr, 16);
      if (digit == 15) {
        continue;  // the row's background
      }
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          const QPoint at = mark + QPoint(x * factor + dx, y * factor + dy);
          QVERIFY2(grid.pixelColor(at) == QColor(kPalette[digit]),
                   qPrintable(QStringLiteral("mark pixel %1,%2 at %3,%4: %5")
                                  .arg(x)
                                  .arg(y)
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(grid.pixelColor(at).name())));
        }
      }
    }
  }

  // Saved in screen pixels with the pixels per inch of this screen; restored exactly.
  QFile ini(config.filePath(QStringLiteral("Quandrel.ini")));
  QVERIFY(ini.open(QIODevice::ReadOnly));
  const QByteArray saved = ini.readAll();
  ini.close();
  QVERIFY2(saved.contains("PixelsPerInch=" + QByteArray::number(qRound(96 * scale)) + "\n"),
           saved.constData());
  const QByteArray normal = QStringLiteral("NormPos=%1,%2,%3,%4\n")
                                .arg(outer.left())
                                .arg(outer.top())
                                .arg(outer.left() + outer.width())
                                .arg(outer.top() + outer.height())
                                .toLatin1();
  QVERIFY2(saved.contains(normal), saved.constData());
  QProcess again;
  const quint32 restored = StartChild(again, display, config.path(), scaleFactor, picture);
  QVERIFY2(restored != 0, "the form's window did not come again");
  QVERIFY2(WaitFor([&] { return display.OuterRect(restored) == outer; }),
           qPrintable(QStringLiteral("restored at %1, saved %2")
                          .arg(Describe(display.OuterRect(restored)), Describe(outer))));
  again.write("report\n");
  QVERIFY(again.waitForFinished(DeadlineMs()));
  QCOMPARE(again.exitCode(), 0);
}

void HiDpiTest::storedPlaceBetweenLogicalPixelsComesBackExactly_data() {
  QTest::addColumn<QByteArray>("scaleFactor");  // QT_SCALE_FACTOR, none when empty
  QTest::addColumn<int>("dotsPerInch");         // Xft.dpi, none when 0
  QTest::addColumn<double>("scale");
  QTest::newRow("QT_SCALE_FACTOR=1.25") << QByteArray("1.25") << 0 << 1.25;
  QTest::newRow("QT_SCALE_FACTOR=1.5") << QByteArray("1.5") << 0 << 1.5;
  QTest::newRow("QT_SCALE_FACTOR=1.75") << QByteArray("1.75") << 0 << 1.75;
  QTest::newRow("Xft.dpi 144") << QByteArray() << 144 << 1.5;
  QTest::newRow("QT_SCALE_FACTOR=2") << QByteArray("2") << 0 << 2.0;
}

// At a fractional scale most screen pixels are no logical pixel's, and at twice the scale every
// other one: a window the user moved there comes back there all the same, and is saved so again.
void HiDpiTest::storedPlaceBetweenLogicalPixelsComesBackExactly() {
  QFETCH(QByteArray, scaleFactor);
  QFETCH(int, dotsPerInch);
  QFETCH(double, scale);
  PrivateDisplay display(QSize(2560, 1600), dotsPerInch);
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  QTemporaryDir config;
  QVERIFY(config.isValid());
  const QString picture = config.filePath(QStringLiteral("grid.png"));

  // The frame the manager draws at this scale, and the size the form has when it ends after a
  // start as designed: a size the manager and the toolkit keep.
  QProcess first;
  const quint32 window = StartChild(first, display, config.path(), scaleFactor, picture);
  QVERIFY2(window != 0, "the form's window did not come");
  const std::optional<QRect> outer = display.OuterRect(window);
  const std::optional<QRect> client = display.ClientRect(window);
  QVERIFY(outer && client);
  const QPoint frame = client->topLeft() - outer->topLeft();
  first.write("report\n");
  QVERIFY(first.waitForFinished(DeadlineMs()));
  QCOMPARE(first.exitCode(), 0);
  double ratio = 0;
  for (const QStringList& words : Lines(first.readAllStandardOutput())) {
    if (words[0] == u"ratio") ratio = words[1].toDouble();
  }
  QCOMPARE(ratio, scale);
  QSize size;
  {
    QFile ini(config.filePath(QStringLiteral("Quandrel.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray saved = ini.readAll();
    const QRegularExpressionMatch normal =
        QRegularExpression(QStringLiteral("\nNormPos=(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)\n"))
            .match(QString::fromLatin1(saved));
    QVERIFY2(normal.hasMatch(), saved.constData());
    size = QSize(normal.captured(3).toInt() - normal.captured(1).toInt(),
                 normal.captured(4).toInt() - normal.captured(2).toInt());
  }

  // A place whose client lies between two logical pixels, both ways.
  const auto reached = [&](int pixel) {
    const int below = static_cast<int>(std::floor(pixel / ratio));
    return qRound(below * ratio) == pixel || qRound((below + 1) * ratio) == pixel;
  };
  QPoint place(99, 58);
  while (reached(place.x() + frame.x())) place.rx() += 1;
  while (reached(place.y() + frame.y())) place.ry() += 1;
  const QRect stored(place, size);
  const QRect area = display.WorkArea();
  const QByteArray normPos = QStringLiteral("NormPos=%1,%2,%3,%4\n")
                                 .arg(stored.left() - area.left())
                                 .arg(stored.top() - area.top())
                                 .arg(stored.left() + stored.width() - area.left())
                                 .arg(stored.top() + stored.height() - area.top())
                                 .toLatin1();
  {
    QFile ini(config.filePath(QStringLiteral("Quandrel.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Window Position]\nShowCmd=1\nPixelsPerInch=" +
              QByteArray::number(qRound(96 * scale)) + "\n" + normPos);
  }

  QProcess again;
  const quint32 restored = StartChild(again, display, config.path(), scaleFactor, picture);
  QVERIFY2(restored != 0, "the form's window did not come again");
  QVERIFY2(WaitFor([&] { return display.OuterRect(restored) == stored; }),
           qPrintable(QStringLiteral("restored at %1, stored %2")
                          .arg(Describe(display.OuterRect(restored)), Describe(stored))));
  again.write("report\n");
  QVERIFY(again.waitForFinished(DeadlineMs()));
  QCOMPARE(again.exitCode(), 0);
  QFile ini(config.filePath(QStringLiteral("Quandrel.ini")));
  QVERIFY(ini.open(QIODevice::ReadOnly));
  const QByteArray saved = ini.readAll();
  QVERIFY2(saved.contains("\n" + normPos), saved.constData());
}

int main(int argc, char** argv) {
  if (argc == 3 && qstrcmp(argv[1], "-child") == 0) {
    return RunChild(argc, argv);
  }
  QCoreApplication app(argc, argv);
  HiDpiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "HiDpiTest.moc"
