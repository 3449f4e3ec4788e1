// The real program on a scaled output of a private sway: the form opens whole at its designed
// size, saves its rectangle in the toolkit's device pixels with the pixels per inch they were
// saved at, and a saved size comes back exactly, at one, one and a half and twice the scale.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "PrivateCompositor.h"
#include "ScopeExit.h"
#include "SwayProbe.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "WaylandProgram.h"

namespace {

const QSize kDesigned(595, 359);

std::optional<QSize> ContentOf(qint64 pid) {
  for (const QJsonObject& view : SwayProbe::Views()) {
    if (view.value(QStringLiteral("pid")).toInteger() == pid &&
        view.value(QStringLiteral("name")).toString() == SystemTexts::kFormCaption) {
      const QJsonObject rect = view.value(QStringLiteral("window_rect")).toObject();
      return QSize(rect.value(QStringLiteral("width")).toInt(),
                   rect.value(QStringLiteral("height")).toInt());
    }
  }
  return std::nullopt;
}

QString Describe(const std::optional<QSize>& size) {
  return size ? QStringLiteral("%1x%2").arg(size->width()).arg(size->height())
              : QStringLiteral("no window");
}

// The variables of a program on the private compositor.
QMap<QString, QString> Session(const PrivateCompositor& compositor) {
  return {{QStringLiteral("DISPLAY"), QString()},
          {QStringLiteral("WAYLAND_DISPLAY"), compositor.Socket()}};
}

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The integer under key in the saved text; nullopt when it is not there.
std::optional<int> Integer(const QByteArray& saved, const char* key) {
  const QRegularExpression line(QStringLiteral("\\n%1=(-?\\d+)\\n").arg(QLatin1String(key)));
  const QRegularExpressionMatch match = line.match(QString::fromLatin1(saved));
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toInt();
}

std::optional<QRect> NormPos(const QByteArray& saved) {
  const QRegularExpression line(
      QStringLiteral("\\nNormPos=(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)\\n"));
  const QRegularExpressionMatch match = line.match(QString::fromLatin1(saved));
  if (!match.hasMatch()) return std::nullopt;
  const int left = match.captured(1).toInt();
  const int top = match.captured(2).toInt();
  return QRect(left, top, match.captured(3).toInt() - left, match.captured(4).toInt() - top);
}

}  // namespace

class WlScaleTest : public QObject {
  Q_OBJECT

 private slots:
  void savedSizeComesBackAtTheOutputsScale_data();
  void savedSizeComesBackAtTheOutputsScale();
};

void WlScaleTest::savedSizeComesBackAtTheOutputsScale_data() {
  QTest::addColumn<QByteArray>("scale");
  QTest::newRow("scale 1") << QByteArray("1");
  QTest::newRow("scale 1.5") << QByteArray("1.5");
  QTest::newRow("scale 2") << QByteArray("2");
}

void WlScaleTest::savedSizeComesBackAtTheOutputsScale() {
  QFETCH(QByteArray, scale);
  // 640 x 512 logical pixels at twice the scale: the designed form fits, with little room.
  PrivateCompositor compositor("output HEADLESS-1 resolution 1280x1024 scale " + scale +
                               "\nfor_window [title=\".*\"] floating enable\n");
  QVERIFY2(compositor.Ready(), qPrintable(compositor.Error()));
  const QByteArray sharedIpc = qgetenv("SWAYSOCK");
  qputenv("SWAYSOCK", compositor.IpcSocket().toLocal8Bit());
  const ScopeExit restoreIpc([&] { qputenv("SWAYSOCK", sharedIpc); });
  QTemporaryDir config;
  const QString path = config.path() + QStringLiteral("/Quandrel.ini");

  // A first start opens the form whole, at its designed size.
  double ratio = 0;
  {
    WaylandProgram program(config.path(), Session(compositor));
    std::optional<QSize> content;
    QVERIFY2(WaitFor(
                 [&] {
                   content = ContentOf(program.Pid());
                   return content == kDesigned;
                 },
                 ScaledMs(30000)),
             qPrintable(Describe(content)));
    QVERIFY(SwayProbe::Run(QStringLiteral("[pid=%1] kill").arg(program.Pid())));
    QCOMPARE(program.Finish(), 0);
    const QByteArray saved = Read(path);
    const std::optional<int> pixelsPerInch = Integer(saved, "PixelsPerInch");
    QVERIFY2(pixelsPerInch, saved.constData());
    ratio = *pixelsPerInch / 96.0;
    // The toolkit draws at the output's scale, or at the whole multiple above it where it knows
    // no fractional one.
    QVERIFY2(ratio > scale.toDouble() - 0.01 && ratio < scale.toDouble() + 1, saved.constData());
    const std::optional<QRect> normal = NormPos(saved);
    QVERIFY2(normal && normal->size() == kDesigned * ratio, saved.constData());
  }

  // A size saved at this scale comes back as saved, and is saved again unchanged.
  const QSize wanted(620, 420);
  const QByteArray normPos = QStringLiteral("NormPos=10,20,%1,%2")
                                 .arg(10 + qRound(wanted.width() * ratio))
                                 .arg(20 + qRound(wanted.height() * ratio))
                                 .toLatin1();
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Window Position]\nShowCmd=1\nPixelsPerInch=" +
               QByteArray::number(qRound(96 * ratio)) + "\n" + normPos + "\n");
  }
  WaylandProgram program(config.path(), Session(compositor));
  std::optional<QSize> content;
  QVERIFY2(WaitFor(
               [&] {
                 content = ContentOf(program.Pid());
                 return content == wanted;
               },
               ScaledMs(30000)),
           qPrintable(Describe(content)));
  QVERIFY(SwayProbe::Run(QStringLiteral("[pid=%1] kill").arg(program.Pid())));
  QCOMPARE(program.Finish(), 0);
  const QByteArray saved = Read(path);
  QVERIFY2(saved.contains("\n" + normPos + "\n"), saved.constData());
}

QTEST_GUILESS_MAIN(WlScaleTest)
#include "WlScaleTest.moc"
