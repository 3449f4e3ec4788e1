// The settings file as the real program writes and reads it across restarts, each run on a
// private display with openbox: what "E&xit" and the close box write, the window's placement and
// state coming back, screen sizes and pixels per inch, refused writes, a damaged file and the
// minimum size, and text pasted into the fields with line ends.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <set>

#include "ManagerRules.h"
#include "PlacementText.h"
#include "PrivateDisplay.h"
#include "QuandrelProcess.h"
#include "RebuildWitness.h"
#include "Wait.h"
#include "WindowHelper.h"
#include "XProbe.h"

namespace {

const QRect kDesigned(190, 121, 595, 359);

QString ExampleFile(const QSize& screen, int pixelsPerInch, const QRect& outer) {
  const QString size = QStringLiteral("(%1x%2)").arg(screen.width()).arg(screen.height());
  const QString normal = NormPos(outer);
  QString text = QStringLiteral(
                     "[Window Position]\n"
                     "Flags=0\n"
                     "ShowCmd=1\n"
                     "PixelsPerInch=%1\n"
                     "MinMaxPos%2=-1,-1,-1,-1\n"
                     "MinMaxPos=-1,-1,-1,-1\n"
                     "NormPos%2=%3\n"
                     "NormPos=%3\n"
                     "Visible=1\n"
                     "HeaderControl1_Left=0\n"
                     "Sections.Count=3\n"
                     "Xpos_Text=0\n"
                     "YPos_Text=0\n"
                     "\n"
                     "[Window Position.HeaderControl1_Sections]\n")
                     .arg(pixelsPerInch)
                     .arg(size, normal);
  const char* texts[] = {"Window Title", "Window Handle", "Owner Application"};
  const int widths[] = {318, 100, 150};
  for (int i = 0; i < 3; ++i) {
    const QString item = QStringLiteral("Item%1_").arg(i);
    text += item + "Alignment=taCenter\n" + item + "AllowClick=True\n" + item + "AutoSize=False\n" +
            item + "BiDiMode=bdLeftToRight\n" + item + "MaxWidth=10000\n" + item + "MinWidth=0\n" +
            item + "ParentBiDiMode=True\n" + item + "Style=hsText\n" + item + "Text=" + texts[i] +
            "\n" + item + "Width=" + QString::number(widths[i]) + "\n";
  }
  return text;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Value(const QByteArray& content, const QString& key) {
  for (const QByteArray& line : content.split('\n')) {
    const QString text = QString::fromUtf8(line);
    if (text.startsWith(key + u'=')) {
      return text.mid(key.size() + 1);
    }
  }
  return QStringLiteral("<missing>");
}

// Whether the window has a known rectangle that is as wide as the work area. A window not yet
// found has none, which is a "not yet" here rather than a value to read.
bool SpansWorkArea(PrivateDisplay& display, const std::optional<QRect>& outer) {
  return outer.has_value() && outer->width() >= display.WorkArea().width();
}

// The sections of a settings file, in the file's order, every line end counted as the program
// reads it (LF, CR LF or a lone CR).
QStringList SectionsOf(const QByteArray& content) {
  QStringList sections;
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
  for (const QString& line : QString::fromUtf8(content).split(lineEnd)) {
    if (line.startsWith(u'[')) {
      sections.append(line);
    }
  }
  return sections;
}

// The centre of a field of the form in its client area, at 96 dpi: the commands panel, its
// "Selected window" panel and the field's own place in the form description.
const QPoint kXField(111 + 238 + 20, 4 + 9 + 10);
const QPoint kYField(111 + 310 + 20, 4 + 9 + 10);

}  // namespace

class SettingsFileTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void cleanupTestCase();
  void firstRunEndedWithExitWritesTheExample();
  void closeBoxWritesVisibleZeroAndPlacementComesBack();
  void maximizedRoundTrip();
  void minimizedRoundTrip();
  void screenSizesKeepTheirOwnKeys();
  void otherPixelsPerInchKeepsTheDesignedPlace();
  void refusedWriteShowsTheBox_data();
  void refusedWriteShowsTheBox();
  void damagedFileIsReadWithoutACrash();
  void windowRefusesToBeSizedBelowTheMinimum();
  void minimumSizeSurvivesMaximizeAndRestore();
  void damagedRectangleComesBackWithinReach_data();
  void damagedRectangleComesBackWithinReach();
  void settingsLinkStaysALink_data();
  void settingsLinkStaysALink();
  void anotherUsersLinkInASharedDirectoryIsNotFollowed();
  void utf16FileIsWrittenBackInUtf16_data();
  void utf16FileIsWrittenBackInUtf16();
  void pastedLineEndsStayOnTheirLine_data();
  void pastedLineEndsStayOnTheirLine();

 private:
  // Runs the program on the display until it shows its window; ends it as asked.
  std::unique_ptr<QuandrelProcess> Run(PrivateDisplay& display);
  // The 1024 x 768 display at 96 dpi most cases run on, started once: each case's program and its
  // windows are gone when the case ends, and a server with its manager costs seconds to start.
  PrivateDisplay& CommonDisplay();
  QString IniPath() const { return config_->path() + QStringLiteral("/Quandrel.ini"); }

  std::unique_ptr<QTemporaryDir> config_;
  std::unique_ptr<PrivateDisplay> commonDisplay_;
};

PrivateDisplay& SettingsFileTest::CommonDisplay() {
  if (!commonDisplay_ || !commonDisplay_->Ready()) {
    commonDisplay_.reset();
    commonDisplay_ = std::make_unique<PrivateDisplay>(QSize(1024, 768));
  }
  return *commonDisplay_;
}

void SettingsFileTest::init() {
  config_ = std::make_unique<QTemporaryDir>();
}

void SettingsFileTest::cleanup() {
  QFile::setPermissions(config_->path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  config_.reset();
}

void SettingsFileTest::cleanupTestCase() {
  commonDisplay_.reset();
}

std::unique_ptr<QuandrelProcess> SettingsFileTest::Run(PrivateDisplay& display) {
  auto program = std::make_unique<QuandrelProcess>(display, config_->path());
  if (program->Start() == 0) {
    qWarning("%s", program->Output().constData());
    return nullptr;
  }
  return program;
}

void SettingsFileTest::firstRunEndedWithExitWritesTheExample() {
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  auto program = Run(display);
  QVERIFY(program != nullptr);
  // Without a settings file the window comes up where it was designed, frame included.
  QVERIFY2(WaitFor([&] { return display.OuterRect(program->Window()) == kDesigned; }),
           qPrintable(Describe(display.OuterRect(program->Window()))));
  QVERIFY(program->Exit());
  int boxes = -1;
  QCOMPARE(program->Finish(&boxes), 0);
  QCOMPARE(boxes, 0);
  const QStringList written = QString::fromUtf8(ReadFile(IniPath())).split(u'\n');
  const QStringList expected = ExampleFile(QSize(1024, 768), 96, kDesigned).split(u'\n');
  QCOMPARE(written, expected);
}

void SettingsFileTest::closeBoxWritesVisibleZeroAndPlacementComesBack() {
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  const QRect moved(300, 200, 640, 400);
  {
    auto program = Run(display);
    QVERIFY(program != nullptr);
    // The user moves it once it is up; a manager that announces the frame only after it has
    // framed the window (kwin) sees the program size it once more before that.
    QVERIFY(WaitFor([&] { return display.OuterRect(program->Window()) == kDesigned; }));
    QVERIFY(display.RequestOuterRect(program->Window(), moved));
    QVERIFY(WaitFor([&] { return display.OuterRect(program->Window()) == moved; }));
    QVERIFY(display.RequestClose(program->Window()));
    int boxes = -1;
    QCOMPARE(program->Finish(&boxes), 0);
    QCOMPARE(boxes, 0);
  }
  const QByteArray content = ReadFile(IniPath());
  QCOMPARE(Value(content, QStringLiteral("Visible")), QStringLiteral("0"));
  QCOMPARE(Value(content, QStringLiteral("NormPos")), QStringLiteral("300,200,940,600"));
  {
    auto program = Run(display);
    QVERIFY(program != nullptr);
    QVERIFY2(WaitFor([&] { return display.OuterRect(program->Window()) == moved; }),
             qPrintable(Describe(display.OuterRect(program->Window()))));
    QVERIFY(program->Exit());
    QCOMPARE(program->Finish(nullptr), 0);
  }
  QCOMPARE(Value(ReadFile(IniPath()), QStringLiteral("Visible")), QStringLiteral("1"));
}

void SettingsFileTest::maximizedRoundTrip() {
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  const QRect normal(120, 80, 700, 420);
  {
    auto program = Run(display);
    QVERIFY(program != nullptr);
    QVERIFY(WaitFor([&] { return display.OuterRect(program->Window()) == kDesigned; }));
    QVERIFY(display.RequestOuterRect(program->Window(), normal));
    QVERIFY(WaitFor([&] { return display.OuterRect(program->Window()) == normal; }));
    QVERIFY(program->Exit());
    QCOMPARE(program->Finish(nullptr), 0);
  }
  {
    auto program = Run(display);
    QVERIFY(program != nullptr);
    QVERIFY(WaitFor([&] { return display.OuterRect(program->Window()) == normal; }));
    QVERIFY(display.RequestMaximized(program->Window(), true));
    QVERIFY(WaitFor([&] { return display.Maximized(program->Window()); }));
    QVERIFY(program->Exit());
    QCOMPARE(program->Finish(nullptr), 0);
  }
  const QByteArray content = ReadFile(IniPath());
  QCOMPARE(Value(content, QStringLiteral("ShowCmd")), QStringLiteral("3"));
  QCOMPARE(Value(content, QStringLiteral("NormPos")), QStringLiteral("120,80,820,500"));
  auto program = Run(display);
  QVERIFY(program != nullptr);
  QVERIFY(WaitFor([&] { return display.Maximized(program->Window()); }));
  QVERIFY2(WaitFor([&] { return SpansWorkArea(display, display.OuterRect(program->Window())); }),
           qPrintable(Describe(display.OuterRect(program->Window()))));
  // Restoring it gives the rectangle it had before it was maximized.
  QVERIFY(display.RequestMaximized(program->Window(), false));
  QVERIFY2(WaitFor([&] { return display.OuterRect(program->Window()) == normal; }),
           qPrintable(Describe(display.OuterRect(program->Window()))));
  QVERIFY(program->Exit());
  QCOMPARE(program->Finish(nullptr), 0);
  QCOMPARE(Value(ReadFile(IniPath()), QStringLiteral("ShowCmd")), QStringLiteral("1"));
}

void SettingsFileTest::minimizedRoundTrip() {
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  {
    auto program = Run(display);
    QVERIFY(program != nullptr);
    QVERIFY(display.RequestIconic(program->Window()));
    QVERIFY(WaitFor([&] { return display.WmState(program->Window()) == IcccmState::Iconic; }));
    // Ended from the taskbar while minimized: a close request to the iconified window.
    QVERIFY(display.RequestClose(program->Window()));
    QCOMPARE(program->Finish(nullptr), 0);
  }
  const QByteArray content = ReadFile(IniPath());
  QCOMPARE(Value(content, QStringLiteral("ShowCmd")), QStringLiteral("2"));
  QCOMPARE(Value(content, QStringLiteral("Flags")), QStringLiteral("0"));
  QCOMPARE(Value(content, QStringLiteral("NormPos")), QStringLiteral("190,121,785,480"));
  auto program = Run(display);
  QVERIFY(program != nullptr);
  // The window is shown and the application then minimizes itself.
  QVERIFY(WaitFor([&] { return display.WmState(program->Window()) == IcccmState::Iconic; }));
  QVERIFY(display.RequestClose(program->Window()));
  QCOMPARE(program->Finish(nullptr), 0);
  QCOMPARE(Value(ReadFile(IniPath()), QStringLiteral("ShowCmd")), QStringLiteral("2"));
}

void SettingsFileTest::screenSizesKeepTheirOwnKeys() {
  const QRect onLarge(100, 50, 600, 300);
  const QRect onSmall(30, 40, 620, 330);
  for (const auto& [size, outer] :
       {std::pair{QSize(1024, 768), onLarge}, std::pair{QSize(800, 600), onSmall}}) {
    PrivateDisplay display(size);
    QVERIFY2(display.Ready(), qPrintable(display.Error()));
    auto program = Run(display);
    QVERIFY(program != nullptr);
    // The second comes up where the first was left.
    const QRect first = outer == onLarge ? kDesigned : onLarge;
    QVERIFY(WaitFor([&] { return display.OuterRect(program->Window()) == first; }));
    QVERIFY(display.RequestOuterRect(program->Window(), outer));
    QVERIFY(WaitFor([&] { return display.OuterRect(program->Window()) == outer; }));
    QVERIFY(program->Exit());
    QCOMPARE(program->Finish(nullptr), 0);
  }
  const QByteArray content = ReadFile(IniPath());
  QCOMPARE(Value(content, QStringLiteral("NormPos(1024x768)")), QStringLiteral("100,50,700,350"));
  QCOMPARE(Value(content, QStringLiteral("NormPos(800x600)")), QStringLiteral("30,40,650,370"));
  QCOMPARE(Value(content, QStringLiteral("NormPos")), QStringLiteral("30,40,650,370"));
  QCOMPARE(Value(content, QStringLiteral("MinMaxPos(800x600)")), QStringLiteral("-1,-1,-1,-1"));
  // Each size takes its own placement; a third size takes the plain keys, the last written.
  for (const auto& [size, outer] :
       {std::pair{QSize(1024, 768), onLarge}, std::pair{QSize(800, 600), onSmall},
        std::pair{QSize(900, 700), onSmall}}) {
    PrivateDisplay display(size);
    QVERIFY2(display.Ready(), qPrintable(display.Error()));
    auto program = Run(display);
    QVERIFY(program != nullptr);
    QVERIFY(WaitFor([&] { return display.OuterRect(program->Window()) == outer; }));
    QVERIFY(program->Exit());
    QCOMPARE(program->Finish(nullptr), 0);
  }
  QVERIFY(ReadFile(IniPath()).contains("NormPos(900x700)=30,40,650,370\n"));
}

void SettingsFileTest::otherPixelsPerInchKeepsTheDesignedPlace() {
  {
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "[Window Position]\nShowCmd=1\nPixelsPerInch=96\nNormPos=50,60,750,460\n"
        "Xpos_Text=7\n");
  }
  PrivateDisplay display(QSize(1024, 768), 120);
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  auto program = Run(display);
  QVERIFY(program != nullptr);
  // The fields are still restored; the stored place is not, the designed one holds, scaled to
  // this screen's 1.25 screen pixels to a designed one.
  const QRect designed(238, 151, 744, 449);
  QVERIFY2(WaitFor([&] {
             const auto outer = display.OuterRect(program->Window());
             // The toolkit sizes in its logical pixels at this setting: a pixel of rounding.
             return outer && (outer->topLeft() - designed.topLeft()).manhattanLength() <= 2 &&
                    std::abs(outer->width() - designed.width()) <= 1 &&
                    std::abs(outer->height() - designed.height()) <= 1;
           }),
           qPrintable(Describe(display.OuterRect(program->Window()))));
  QVERIFY(program->Exit());
  QCOMPARE(program->Finish(nullptr), 0);
  const QByteArray content = ReadFile(IniPath());
  QCOMPARE(Value(content, QStringLiteral("PixelsPerInch")), QStringLiteral("120"));
  QCOMPARE(Value(content, QStringLiteral("Xpos_Text")), QStringLiteral("7"));
}

void SettingsFileTest::refusedWriteShowsTheBox_data() {
  QTest::addColumn<bool>("readOnlyFile");  // else: the directory may not be written
  QTest::addColumn<bool>("closeBox");      // else: "E&xit"
  QTest::addColumn<int>("boxes");
  QTest::newRow("read-only file, Exit") << true << false << 1;
  QTest::newRow("read-only file, close box") << true << true << 2;
  QTest::newRow("locked directory, Exit") << false << false << 1;
  QTest::newRow("locked directory, close box") << false << true << 2;
}

void SettingsFileTest::refusedWriteShowsTheBox() {
  QFETCH(bool, readOnlyFile);
  QFETCH(bool, closeBox);
  QFETCH(int, boxes);
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  QByteArray before;
  if (readOnlyFile) {
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    before = "[Window Position]\nXpos_Text=17\n";
    file.write(before);
    file.close();
    QVERIFY(chmod(QFile::encodeName(IniPath()).constData(), 0444) == 0);
  } else {
    QVERIFY(chmod(QFile::encodeName(config_->path()).constData(), 0555) == 0);
  }
  auto program = Run(display);
  QVERIFY(program != nullptr);
  if (closeBox) {
    QVERIFY(display.RequestClose(program->Window()));
    // The first box comes at the close request, over the window that is still open; the second
    // (counted below) when the window is destroyed.
    QVERIFY(WaitFor([&] {
      for (quint32 box : display.ClientsTitled("Quandrel")) {
        if (display.WmState(box) == IcccmState::Normal) {
          return true;
        }
      }
      return false;
    }));
    QCOMPARE(display.WmState(program->Window()), std::optional<IcccmState>(IcccmState::Normal));
  } else {
    QVERIFY(program->Exit());
    // The window is gone from the screen before the box about the refused write comes.
    QVERIFY(WaitFor([&] {
      for (quint32 box : display.ClientsTitled("Quandrel")) {
        if (display.WmState(box) == IcccmState::Normal) {
          return true;
        }
      }
      return false;
    }));
    const std::optional<IcccmState> state = display.WmState(program->Window());
    QVERIFY2(
        state != IcccmState::Normal && state != IcccmState::Iconic,
        qPrintable(state ? QString::number(static_cast<int>(*state)) : QStringLiteral("none")));
  }
  int seen = -1;
  QCOMPARE(program->Finish(&seen), 0);
  QCOMPARE(seen, boxes);
  // The box names the file as configured; standard error says where it is and what refused, one
  // line for each box.
  const QString why =
      readOnlyFile ? QStringLiteral("the file is read-only")
                   : QStringLiteral("the directory %1 may not be written").arg(config_->path());
  const QString line = QStringLiteral("Quandrel: unable to write to %1: %2\n").arg(IniPath(), why);
  const QString errors = QString::fromLocal8Bit(program->Output());
  QVERIFY2(errors.count(line) == boxes, qPrintable(line + QStringLiteral("---\n") + errors));
  QCOMPARE(ReadFile(IniPath()), before);
  QCOMPARE(QDir(config_->path()).entryList(QDir::Files | QDir::Hidden).size(),
           readOnlyFile ? 1 : 0);
}

void SettingsFileTest::damagedFileIsReadWithoutACrash() {
  {
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    std::mt19937 random(7);
    QByteArray garbage;
    for (int i = 0; i < 300'000; ++i) {
      const auto byte = static_cast<char>(random() % 256);
      garbage.append(byte == '\n' ? 'x' : byte);
    }
    file.write("[Window Position]NormPos=" + garbage + "[Window Position]\rShowCmd=\0" + garbage);
  }
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  auto program = Run(display);
  QVERIFY(program != nullptr);
  QVERIFY(WaitFor([&] { return display.OuterRect(program->Window()) == kDesigned; }));
  QVERIFY(program->Exit());
  int boxes = -1;
  QCOMPARE(program->Finish(&boxes), 0);
  QCOMPARE(boxes, 0);
  // The garbage holds lone CRs, which end lines too; new lines take the file's first line end.
  static const QRegularExpression line(QStringLiteral("[\r\n]Item2_Width=150[\r\n]"));
  QVERIFY(QString::fromLatin1(ReadFile(IniPath())).contains(line));
}

void SettingsFileTest::windowRefusesToBeSizedBelowTheMinimum() {
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  auto program = Run(display);
  QVERIFY(program != nullptr);
  const quint32 window = program->Window();
  QVERIFY(WaitFor([&] { return display.OuterRect(window) == kDesigned; }));
  // Asked through the window manager for an outer 300 x 50, and by a plain resize of the client.
  QVERIFY(display.RequestOuterRect(window, QRect(100, 100, 300, 50)));
  // The window manager may move before it resizes: wait for the whole answer, which is the
  // minimum size and nothing smaller.
  QVERIFY2(WaitFor([&] { return display.OuterRect(window) == QRect(100, 100, 595, 106); }),
           qPrintable(Describe(display.OuterRect(window))));
  QCOMPARE(display.Xdotool({QStringLiteral("windowsize"), QString::number(window),
                            QStringLiteral("10"), QStringLiteral("10")}),
           0);
  // A move requested after it shows when the window manager has handled the resize too.
  QVERIFY(display.RequestOuterRect(window, QRect(150, 140, 595, 106)));
  QVERIFY2(WaitFor([&] { return display.OuterRect(window) == QRect(150, 140, 595, 106); }),
           qPrintable(Describe(display.OuterRect(window))));
  // Larger sizes and maximizing still work.
  QVERIFY(display.RequestOuterRect(window, QRect(100, 100, 800, 500)));
  QVERIFY(WaitFor([&] { return display.OuterRect(window) == QRect(100, 100, 800, 500); }));
  QVERIFY(display.RequestMaximized(window, true));
  QVERIFY2(WaitFor([&] { return SpansWorkArea(display, display.OuterRect(window)); }),
           qPrintable(Describe(display.OuterRect(window))));
  QVERIFY(program->Exit());
  QCOMPARE(program->Finish(nullptr), 0);
}

void SettingsFileTest::minimumSizeSurvivesMaximizeAndRestore() {
  // Left at its smallest by an earlier run.
  {
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Window Position]\nShowCmd=1\nNormPos=100,100,695,206\n");
  }
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  auto program = Run(display);
  QVERIFY(program != nullptr);
  const quint32 window = program->Window();
  const QRect smallest(100, 100, 595, 106);
  QVERIFY(WaitFor([&] { return display.OuterRect(window) == smallest; }));
  // The maximized window's frame differs from the normal one's; the minimum must not follow it.
  QVERIFY(display.RequestMaximized(window, true));
  QVERIFY2(WaitFor([&] { return SpansWorkArea(display, display.OuterRect(window)); }),
           qPrintable(Describe(display.OuterRect(window))));
  QVERIFY(display.RequestMaximized(window, false));
  QVERIFY2(WaitFor([&] { return display.OuterRect(window) == smallest; }),
           qPrintable(Describe(display.OuterRect(window))));
  QVERIFY(program->Exit());
  QCOMPARE(program->Finish(nullptr), 0);
  QCOMPARE(Value(ReadFile(IniPath()), QStringLiteral("NormPos")),
           QStringLiteral("100,100,695,206"));
}

void SettingsFileTest::damagedRectangleComesBackWithinReach_data() {
  // Outer rectangles on the whole 1024 x 768 screen; a manager that reserves room of the screen
  // (a taskbar) cuts the work area, and the window is cut to that instead.
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<QRect>("outer");
  QTest::newRow("width overflows")
      << QByteArray("-2000000000,0,2000000000,100") << QRect(0, 0, 1024, 106);
  QTest::newRow("width overflows, hexadecimal")
      << QByteArray("$80000000,0,$7FFFFFFF,100") << QRect(0, 0, 1024, 106);
  QTest::newRow("larger than the screen")
      << QByteArray("0,0,1000000,1000000") << QRect(0, 0, 1024, 768);
  QTest::newRow("far off the screen")
      << QByteArray("-5000,-5000,-4000,-4000") << QRect(0, 0, 1000, 768);
  QTest::newRow("partly off, grabbable")
      << QByteArray("-300,100,295,459") << QRect(-300, 100, 595, 359);
}

void SettingsFileTest::damagedRectangleComesBackWithinReach() {
  QFETCH(QByteArray, stored);
  QFETCH(QRect, outer);
  {
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Window Position]\nShowCmd=1\nNormPos=" + stored + "\n");
  }
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  const QRect area = display.WorkArea();
  if (outer.left() >= 0) {
    outer = outer.intersected(area);
  } else if (ManagerRules::KeepsNewWindowsWhollyOnScreen()) {
    // The manager's rule, not the program's: the window is pushed wholly onto the screen.
    outer.moveLeft(area.left());
  }
  auto program = Run(display);
  QVERIFY(program != nullptr);
  const bool maximizedByManager = ManagerRules::MaximizesNearlyFullWindows() &&
                                  outer.width() * 10 >= area.width() * 8 &&
                                  outer.height() * 10 >= area.height() * 8;
  if (maximizedByManager) {
    // The manager's rule: the window comes up maximized over its normal rectangle.
    QVERIFY(WaitFor([&] { return display.Maximized(program->Window()); }));
  } else {
    QVERIFY2(WaitFor([&] { return display.OuterRect(program->Window()) == outer; }),
             qPrintable(Describe(display.OuterRect(program->Window()))));
  }
  QVERIFY(program->Exit());
  QCOMPARE(program->Finish(nullptr), 0);
  // What is saved is where the window was, not the damaged value again.
  QCOMPARE(Value(ReadFile(IniPath()), QStringLiteral("NormPos")), NormPos(outer));
}

void SettingsFileTest::settingsLinkStaysALink_data() {
  QTest::addColumn<QString>("linkTo");  // relative to the configuration directory
  QTest::addColumn<bool>("writable");
  QTest::newRow("dangling") << QStringLiteral("kept/Quandrel-settings.ini") << true;
  QTest::newRow("to itself") << QStringLiteral("Quandrel.ini") << false;
}

// Quandrel.ini may be a link a user made; the save keeps it a link. One naming a file not there
// yet makes that file; one leading round in a loop names no file, and the write is refused as any
// other, with the box.
void SettingsFileTest::settingsLinkStaysALink() {
  QFETCH(QString, linkTo);
  QFETCH(bool, writable);
  QVERIFY(QDir(config_->path()).mkdir(QStringLiteral("kept")));
  QVERIFY(QFile::link(linkTo, IniPath()));
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  auto program = Run(display);
  QVERIFY(program != nullptr);
  QVERIFY(program->Exit());
  int boxes = -1;
  QCOMPARE(program->Finish(&boxes), 0);
  QCOMPARE(boxes, writable ? 0 : 1);
  QCOMPARE(QFile::symLinkTarget(IniPath()), QDir(config_->path()).absoluteFilePath(linkTo));
  QStringList files =
      QDir(config_->path())
          .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  files.sort();
  QCOMPARE(files, (QStringList{QStringLiteral("Quandrel.ini"), QStringLiteral("kept")}));
  if (writable) {
    const QByteArray content = ReadFile(config_->filePath(linkTo));
    QCOMPARE(Value(content, QStringLiteral("Sections.Count")), QStringLiteral("3"));
  } else {
    const QString line = QStringLiteral(
                             "Quandrel: unable to write to %1: it is a symbolic link that leads "
                             "round in a loop\n")
                             .arg(IniPath());
    const QString errors = QString::fromLocal8Bit(program->Output());
    QVERIFY2(errors.contains(line), qPrintable(errors));
  }
}

// In a configuration directory that is sticky and writable by everyone, user nobody has made
// Quandrel.ini a link to a file of root's elsewhere. Root's save does not follow another user's
// link there (the kernel's fs.protected_symlinks rule): the box, the reason on standard error,
// the link and root's file as they were.
void SettingsFileTest::anotherUsersLinkInASharedDirectoryIsNotFollowed() {
  if (geteuid() != 0) {
    QSKIP("needs root, to make user nobody's link");
  }
  QTemporaryDir elsewhere;
  const QString roots = elsewhere.filePath(QStringLiteral("roots.ini"));
  {
    QFile file(roots);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("first line\n") == 11);
  }
  QVERIFY(chmod(QFile::encodeName(config_->path()).constData(), 01777) == 0);
  QProcess link;
  link.setProcessChannelMode(QProcess::MergedChannels);
  link.start(QStringLiteral("setpriv"),
             {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
              QStringLiteral("--clear-groups"), QStringLiteral("ln"), QStringLiteral("-s"), roots,
              IniPath()});
  QVERIFY(link.waitForFinished(ScaledMs(10000)));
  QVERIFY2(link.exitStatus() == QProcess::NormalExit && link.exitCode() == 0,
           link.readAll().constData());
  struct stat made {};
  QVERIFY(lstat(QFile::encodeName(IniPath()).constData(), &made) == 0);
  QVERIFY(S_ISLNK(made.st_mode));
  QVERIFY(made.st_uid != 0);

  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  auto program = Run(display);
  QVERIFY(program != nullptr);
  QVERIFY(program->Exit());
  int boxes = -1;
  QCOMPARE(program->Finish(&boxes), 0);
  QCOMPARE(boxes, 1);
  QCOMPARE(QFile::symLinkTarget(IniPath()), roots);
  QCOMPARE(ReadFile(roots), QByteArray("first line\n"));
  QCOMPARE(QDir(config_->path())
               .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("Quandrel.ini")});
  const QString line = QStringLiteral(
                           "Quandrel: unable to write to %1: it is a symbolic link of another "
                           "user in a shared directory (%2)\n")
                           .arg(IniPath(), config_->path());
  const QString errors = QString::fromLocal8Bit(program->Output());
  QVERIFY2(errors.contains(line), qPrintable(errors));
}

void SettingsFileTest::utf16FileIsWrittenBackInUtf16_data() {
  QTest::addColumn<bool>("bigEndian");
  QTest::newRow("UTF-16 LE") << false;
  QTest::newRow("UTF-16 BE") << true;
}

// A Quandrel.ini saved as UTF-16 with its byte-order mark (a Windows editor's "Unicode") is read,
// its fields shown, and written back in UTF-16 in the same byte order, its line ends kept: one
// encoding and one [Window Position] in the file.
void SettingsFileTest::utf16FileIsWrittenBackInUtf16() {
  QFETCH(bool, bigEndian);
  const QString text = ExampleFile(QSize(1024, 768), 96, QRect(150, 100, 600, 400))
                           .replace(QStringLiteral("Xpos_Text=0"), QStringLiteral("Xpos_Text=77"))
                           .replace(QStringLiteral("YPos_Text=0"), QStringLiteral("YPos_Text=88"))
                           .replace(QStringLiteral("Visible=1"), QStringLiteral("Visible=0"))
                           .replace(u'\n', QStringLiteral("\r\n"));
  const auto encode = [&](const QString& from) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : from) {
      const char high = static_cast<char>(c.unicode() >> 8);
      const char low = static_cast<char>(c.unicode() & 0xFF);
      bytes += bigEndian ? high : low;
      bytes += bigEndian ? low : high;
    }
    return bytes;
  };
  {
    QFile file(IniPath());
    const QByteArray bytes = encode(text);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
  }
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  auto program = Run(display);
  QVERIFY(program != nullptr);
  QVERIFY(program->Exit());
  QCOMPARE(program->Finish(nullptr), 0);

  const QByteArray saved = ReadFile(IniPath());
  QVERIFY2(saved.startsWith(bigEndian ? "\xFE\xFF" : "\xFF\xFE"),
           saved.left(40).toHex().constData());
  QVERIFY(saved.size() % 2 == 0);
  QString decoded;
  for (qsizetype i = 2; i + 1 < saved.size(); i += 2) {
    const auto first = static_cast<unsigned char>(saved[i]);
    const auto second = static_cast<unsigned char>(saved[i + 1]);
    decoded +=
        QChar(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
  }
  // Written back whole in UTF-16: the same text as an encoding of what was decoded.
  QCOMPARE(encode(decoded), saved);
  const QByteArray content = decoded.toUtf8();
  // Every character of it one the program writes here: no bytes of another encoding read as
  // UTF-16.
  QVERIFY2(
      std::all_of(decoded.cbegin(), decoded.cend(),
                  [](QChar c) { return c.unicode() >= 0x20 || c == u'\r' || c == u'\n'; }) &&
          std::all_of(decoded.cbegin(), decoded.cend(), [](QChar c) { return c.unicode() < 0x80; }),
      qPrintable(decoded.left(200)));
  QCOMPARE(SectionsOf(content),
           (QStringList{QStringLiteral("[Window Position]"),
                        QStringLiteral("[Window Position.HeaderControl1_Sections]")}));
  QCOMPARE(Value(content, QStringLiteral("Xpos_Text")), QStringLiteral("77\r"));
  QCOMPARE(Value(content, QStringLiteral("YPos_Text")), QStringLiteral("88\r"));
  QCOMPARE(Value(content, QStringLiteral("Visible")), QStringLiteral("1\r"));
}

void SettingsFileTest::pastedLineEndsStayOnTheirLine_data() {
  QTest::addColumn<QByteArray>("lineEnd");
  QTest::newRow("LF") << QByteArray("\n");
  QTest::newRow("CR") << QByteArray("\r");
  QTest::newRow("CR LF") << QByteArray("\r\n");
}

// Text with line ends pasted through a field's context menu would end its line in the file and
// make the rest lines of their own, sections included. Each line end is kept as the field shows
// it, a blank, so the text reads back as it was shown and nothing more reaches the file.
void SettingsFileTest::pastedLineEndsStayOnTheirLine() {
  QFETCH(QByteArray, lineEnd);
  const QByteArray pastedX = "12" + lineEnd + "[Window Position]" + lineEnd + "ShowCmd=3" +
                             lineEnd + "[Injected]" + lineEnd + "YPos_Text=777";
  const QByteArray pastedY = "34" + lineEnd + "[Window Position.HeaderControl1_Sections]" +
                             lineEnd + "Item0_Width=5" + lineEnd;
  const QString blanks = QString(lineEnd.size(), u' ');
  const QString shownX = "12" + blanks + "[Window Position]" + blanks + "ShowCmd=3" + blanks +
                         "[Injected]" + blanks + "YPos_Text=777";
  // The blanks at the end are dropped as from every value written.
  const QString shownY =
      "34" + blanks + "[Window Position.HeaderControl1_Sections]" + blanks + "Item0_Width=5";
  {
    // Empty fields, so that the paste is all they hold.
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Window Position]\nXpos_Text=\nYPos_Text=\n");
  }
  PrivateDisplay& display = CommonDisplay();
  QVERIFY2(display.Ready(), qPrintable(display.Error()));
  WindowHelper clipboard(display.Name().toLocal8Bit());
  const QByteArray previous = qgetenv("DISPLAY");
  qputenv("DISPLAY", display.Name().toLocal8Bit());
  XProbe probe;
  qputenv("DISPLAY", previous);
  QVERIFY(clipboard.Started());
  QVERIFY(probe.Connected());
  const auto shownOnTheRoot = [&probe] {
    std::set<quint32> shown;
    for (const quint32 window : probe.RootChildrenTopFirst()) {
      if (probe.Viewable(window)) shown.insert(window);
    }
    return shown;
  };
  {
    auto program = Run(display);
    QVERIFY(program != nullptr);
    // The fields take input once the list has been loaded.
    QVERIFY(program->Press(QStringLiteral("alt+w")));
    for (const auto& [field, text] : {std::pair{kXField, pastedX}, std::pair{kYField, pastedY}}) {
      QVERIFY2(clipboard.SetClipboard(text), clipboard.LastAnswer().constData());
      const std::optional<QRect> client = display.ClientRect(program->Window());
      QVERIFY(client.has_value());
      const QPoint at = client->topLeft() + field;
      // A right click opens the field's context menu; "&Paste" is its one item on P. The key
      // waits for the menu: sent before the menu has the keyboard, it would go to the field.
      const std::set<quint32> before = shownOnTheRoot();
      QCOMPARE(
          display.Xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                           QString::number(at.y()), QStringLiteral("click"), QStringLiteral("3")}),
          0);
      quint32 menu = 0;
      QVERIFY2(WaitFor([&] {
                 for (const quint32 window : shownOnTheRoot()) {
                   if (before.count(window) == 0) menu = window;
                 }
                 return menu != 0;
               }),
               "the field's context menu did not open");
      // Until the menu has grabbed the keyboard a key may still go to the field, which drops a
      // letter: the key is pressed again until the menu has taken it and gone.
      QElapsedTimer sinceKey;
      QVERIFY2(WaitFor([&] {
                 if (!probe.Viewable(menu)) return true;
                 if (!sinceKey.isValid() || sinceKey.elapsed() > 250) {
                   display.Xdotool({QStringLiteral("key"), QStringLiteral("p")});
                   sinceKey.start();
                 }
                 return false;
               }),
               "the context menu did not take the key");
      // The clipboard may change only once the paste has taken the text. The toolkit answers a
      // ping as it reads it, maybe before the input read with it is handled; the answer to a
      // second ping, read after that, comes once the paste is done.
      for (int ping = 0; ping < 2; ++ping) {
        RebuildWitness witness(display.Name());
        QVERIFY(witness.Ready());
        QVERIFY(witness.Ping(program->Window()));
        QVERIFY(WaitFor([&] { return witness.Answered(); }));
      }
    }
    QVERIFY(program->Exit());
    int boxes = -1;
    QCOMPARE(program->Finish(&boxes), 0);
    QCOMPARE(boxes, 0);
  }
  const QStringList sections{QStringLiteral("[Window Position]"),
                             QStringLiteral("[Window Position.HeaderControl1_Sections]")};
  QByteArray content = ReadFile(IniPath());
  QCOMPARE(SectionsOf(content), sections);
  QCOMPARE(Value(content, QStringLiteral("Xpos_Text")), shownX);
  QCOMPARE(Value(content, QStringLiteral("YPos_Text")), shownY);
  QCOMPARE(Value(content, QStringLiteral("ShowCmd")), QStringLiteral("1"));
  QCOMPARE(Value(content, QStringLiteral("Item0_Width")), QStringLiteral("318"));
  // The next run reads each field back as it was shown, and writes it so again.
  {
    auto program = Run(display);
    QVERIFY(program != nullptr);
    QVERIFY(program->Exit());
    QCOMPARE(program->Finish(nullptr), 0);
  }
  content = ReadFile(IniPath());
  QCOMPARE(SectionsOf(content), sections);
  QCOMPARE(Value(content, QStringLiteral("Xpos_Text")), shownX);
  QCOMPARE(Value(content, QStringLiteral("YPos_Text")), shownY);
}

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "SettingsFileTest.moc"
