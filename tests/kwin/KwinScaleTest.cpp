// The real program on a scaled output of a private KWin: the form opens whole at its designed
// size, and a size saved in the toolkit's device pixels comes back exactly and is saved again
// unchanged, at one, one and a half and twice the scale.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <optional>

#include "PrivateKwin.h"
#include "Wait.h"
#include "WaylandProgram.h"
#include "platform/wayland/kwin/KwinWindows.h"

namespace {

const QSize kDesigned(595, 359);

// The frame KWin gives the program's main window, in its logical pixels.
std::optional<QSize> FrameOf(qint64 pid) {
  std::unique_ptr<KwinWindows> windows = KwinWindows::Open();
  if (!windows) return std::nullopt;
  for (const HWND handle : windows->Handles()) {
    const KwinWindows::Window* window = windows->Find(handle);
    if (window != nullptr && window->pid == static_cast<std::uint32_t>(pid) &&
        window->title == "Window Manager" && window->frame) {
      return QSize(window->frame->right - window->frame->left,
                   window->frame->bottom - window->frame->top);
    }
  }
  return std::nullopt;
}

QString Describe(const std::optional<QSize>& size) {
  return size ? QStringLiteral("%1x%2").arg(size->width()).arg(size->height())
              : QStringLiteral("no window");
}

// Asks KWin, through a script of its own, to close the process's main window as its close box
// would.
bool Close(const PrivateKwin& kwin, const QString& dir, qint64 pid) {
  const QString path = dir + QStringLiteral("/close.js");
  QFile file(path);
  const QByteArray script =
      QStringLiteral(
          "var all = typeof workspace.windowList === \"function\" ? workspace.windowList()\n"
          "                                                      : workspace.clientList();\n"
          "for (var i = 0; i < all.length; ++i)\n"
          "  if (all[i].pid === %1 && all[i].caption === \"Window Manager\") "
          "all[i].closeWindow();\n")
          .arg(pid)
          .toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) return false;
  file.close();
  QDBusConnection bus = QDBusConnection::connectToBus(kwin.BusAddress(), path);
  const auto call = [&](const QString& object, const QString& interface, const QString& method,
                        const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), object, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, DeadlineMs());
  };
  const QString scripting = QStringLiteral("org.kde.kwin.Scripting");
  const QString name = QStringLiteral("quandrel-test-close-%1").arg(pid);
  const QDBusReply<int> loaded =
      call(QStringLiteral("/Scripting"), scripting, QStringLiteral("loadScript"), {path, name});
  bool ran = false;
  if (loaded.isValid() && loaded.value() >= 0) {
    const QString number = QString::number(loaded.value());
    // KWin 6 puts the script under /Scripting, 5.27 at the root.
    for (const QString& object :
         {QStringLiteral("/Scripting/Script") + number, QStringLiteral("/") + number}) {
      if (call(object, QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"), {}).type() ==
          QDBusMessage::ReplyMessage) {
        ran = true;
        break;
      }
    }
  }
  QDBusConnection::disconnectFromBus(path);
  return ran;
}

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

// The program on the KWin, with a configuration directory of its own.
class Program : public WaylandProgram {
 public:
  Program(const PrivateKwin& kwin, const QString& configHome)
      : WaylandProgram(configHome,
                       {{QStringLiteral("DISPLAY"), kwin.XDisplay()},
                        {QStringLiteral("WAYLAND_DISPLAY"), kwin.WaylandDisplay()},
                        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), kwin.BusAddress()}}) {}
};

}  // namespace

class KwinScaleTest : public QObject {
  Q_OBJECT

 private slots:
  void savedSizeComesBackAtTheOutputsScale_data();
  void savedSizeComesBackAtTheOutputsScale();
};

void KwinScaleTest::savedSizeComesBackAtTheOutputsScale_data() {
  QTest::addColumn<QString>("scale");
  QTest::newRow("scale 1") << QStringLiteral("1");
  QTest::newRow("scale 1.5") << QStringLiteral("1.5");
  QTest::newRow("scale 2") << QStringLiteral("2");
}

void KwinScaleTest::savedSizeComesBackAtTheOutputsScale() {
  QFETCH(QString, scale);
  PrivateKwin kwin(false, QString(), QSize(1280, 1024), scale);
  QVERIFY2(kwin.Ready(), qPrintable(kwin.Error()));
  kwin.Enter();
  QTemporaryDir config;
  const QString path = config.path() + QStringLiteral("/Quandrel.ini");

  // A first start opens the form whole, at its designed size, and KWin adds its frame.
  double ratio = 0;
  QSize decoration;
  {
    Program program(kwin, config.path());
    std::optional<QSize> frame;
    QVERIFY2(WaitFor(
                 [&] {
                   frame = FrameOf(program.Pid());
                   return frame && frame->width() >= kDesigned.width() &&
                          frame->height() >= kDesigned.height();
                 },
                 ScaledMs(30000)),
             qPrintable(Describe(frame)));
    decoration = *frame - kDesigned;
    // No more than a title bar and borders.
    QVERIFY2(decoration.width() <= 20 && decoration.height() <= 60, qPrintable(Describe(frame)));
    QVERIFY(Close(kwin, config.path(), program.Pid()));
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
  const QSize wanted(700, 450);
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
  // KWin 6 keeps a frame at a fractional scale in fractions of its logical pixels and tells it
  // rounded: its decoration may come out a pixel apart from the one measured above. The size the
  // program holds is the one saved again below, exactly.
  const int slack = scale.contains(u'.') ? 1 : 0;
  Program program(kwin, config.path());
  std::optional<QSize> frame;
  QVERIFY2(WaitFor(
               [&] {
                 frame = FrameOf(program.Pid());
                 const QSize off = frame ? *frame - (wanted + decoration) : QSize();
                 return frame && std::abs(off.width()) <= slack && std::abs(off.height()) <= slack;
               },
               ScaledMs(30000)),
           qPrintable(Describe(frame) + QStringLiteral(", frame added ") + Describe(decoration)));
  QVERIFY(Close(kwin, config.path(), program.Pid()));
  QCOMPARE(program.Finish(), 0);
  const QByteArray saved = Read(path);
  QVERIFY2(saved.contains("\n" + normPos + "\n"), saved.constData());
}

QTEST_GUILESS_MAIN(KwinScaleTest)
#include "KwinScaleTest.moc"
