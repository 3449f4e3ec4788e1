// The program at the pixels per inch of the display setting: its manifest asks the system for each
// monitor's own pixels (so that the system never stretches a bitmap of it, which blurs the text),
// its window is drawn at the setting with the whole form in it, and a placement stored at one
// setting comes back at that setting only. QUANDREL_DPI names the prefix's setting and
// QUANDREL_DPI_BEFORE the one the program was last closed at in this prefix (empty for none);
// tests/windows/dpi-prefix sets both and runs this program once per setting. Without them the
// tests that need a setting are skipped.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "HelperStart.h"
#include "Wait.h"
#include "formstorage/ProfileFile.h"
#include "formstorage/TIniFile.h"
#include "platform/WinApi.h"
#include "testhide/TForm1.h"

namespace {

const QString kSection = QStringLiteral("Window Position");

HWND FindForm(qint64 processId) {
  struct Search {
    DWORD process;
    HWND found;
  } search{static_cast<DWORD>(processId), nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        char title[64] = {};
        GetWindowTextA(window, title, sizeof title);
        if (owner == s->process && IsWindowVisible(window) &&
            std::string_view(title) == "Window Manager") {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The setting the environment names; 0 for none.
int Setting(const char* variable) {
  bool ok = false;
  const int value = qEnvironmentVariable(variable).toInt(&ok);
  return ok && value > 0 ? value : 0;
}

QRect ToQRect(const RECT& r) {
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QString SettingsPath() {
  return QString::fromStdString(ProfileFile::ConfigDirectory()) + QStringLiteral("\\Quandrel.ini");
}

// One value of the manifest as the system reads it for a program about to start: from the
// manifest resource of the file, through an activation context made of it.
std::optional<QString> ManifestSetting(const QString& program, const wchar_t* nameSpace,
                                       const wchar_t* name) {
  const std::wstring path = program.toStdWString();
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE context = CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) return std::nullopt;
  wchar_t value[256] = {};
  SIZE_T written = 0;
  const BOOL found =
      QueryActCtxSettingsW(0, context, nameSpace, name, value, std::size(value), &written);
  ReleaseActCtx(context);
  if (found == FALSE) return std::nullopt;
  return QString::fromWCharArray(value);
}

// Keeps the settings file that the runs pass on to each other out of the way of a start that
// must not read or change it, and puts it back.
class SettingsAside {
 public:
  SettingsAside() : path_(SettingsPath()), aside_(path_ + QStringLiteral(".aside")) {
    QFile::remove(aside_);
    had_ = QFile::exists(path_);
    moved_ = !had_ || QFile::rename(path_, aside_);
  }
  ~SettingsAside() { PutBack(); }
  SettingsAside(const SettingsAside&) = delete;
  SettingsAside& operator=(const SettingsAside&) = delete;

  bool Moved() const { return moved_; }
  // Whether the file is back as it was.
  bool PutBack() {
    if (!moved_) return false;
    moved_ = false;
    QFile::remove(path_);
    return !had_ || QFile::rename(aside_, path_);
  }

 private:
  QString path_;
  QString aside_;
  bool had_ = false;
  bool moved_ = false;
};

}  // namespace

class DpiTest : public QObject {
  Q_OBJECT

 private slots:
  void manifestAsksForEachMonitorsPixels_data();
  void manifestAsksForEachMonitorsPixels();
  void theProgramDrawsAtTheSetting();
  void aPlacementComesBackAtItsOwnSettingOnly();
  void theWholeFormShowsAtTheSetting();

 private:
  // Starts the program and waits for its window.
  HWND Start(QProcess& program);
  // Closes the window as its close box does, and waits for the program to end.
  void Close(QProcess& program, HWND window);
  // The placement the program takes without a settings file: its designed one at this setting.
  std::optional<WINDOWPLACEMENT> DesignedPlacement();
};

// Ends a program that a failed check left running.
class Ending {
 public:
  explicit Ending(QProcess& program) : program_(program) {}
  ~Ending() {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(ScaledMs(10000));
    }
  }
  Ending(const Ending&) = delete;
  Ending& operator=(const Ending&) = delete;

 private:
  QProcess& program_;
};

HWND DpiTest::Start(QProcess& program) {
  if (!HelperStart::Start(program, QStringLiteral(QUANDREL_PROGRAM), {})) return nullptr;
  HWND window = nullptr;
  WaitFor([&] { return (window = FindForm(program.processId())) != nullptr; }, ScaledMs(30000));
  return window;
}

void DpiTest::Close(QProcess& program, HWND window) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  QVERIFY(program.waitForFinished(ScaledMs(20000)));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
}

std::optional<WINDOWPLACEMENT> DpiTest::DesignedPlacement() {
  SettingsAside aside;
  if (!aside.Moved()) return std::nullopt;
  std::optional<WINDOWPLACEMENT> designed;
  QProcess program;
  const Ending ending(program);
  if (HWND window = Start(program)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(window, &placement)) designed = placement;
    PostMessageW(window, WM_CLOSE, 0, 0);
    program.waitForFinished(ScaledMs(20000));
  }
  if (!aside.PutBack()) return std::nullopt;
  return designed;
}

void DpiTest::manifestAsksForEachMonitorsPixels_data() {
  QTest::addColumn<QString>("nameSpace");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("value");
  // Windows 10 1703 and later take the first value they know; PerMonitor is 8.1's and early 10's.
  QTest::newRow("per-monitor, version 2 first")
      << "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
      << "dpiAwareness"
      << "PerMonitorV2, PerMonitor";
  // Read where dpiAwareness is not: per-monitor on 8.1, the system's pixels before.
  QTest::newRow("the older systems' setting")
      << "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
      << "dpiAware"
      << "true/pm";
  QTest::newRow("the 8-bit functions in UTF-8")
      << "http://schemas.microsoft.com/SMI/2019/WindowsSettings"
      << "activeCodePage"
      << "UTF-8";
}

void DpiTest::manifestAsksForEachMonitorsPixels() {
  QFETCH(QString, nameSpace);
  QFETCH(QString, name);
  QFETCH(QString, value);
  const std::optional<QString> found = ManifestSetting(
      QStringLiteral(QUANDREL_PROGRAM), qUtf16Printable(nameSpace), qUtf16Printable(name));
  QVERIFY2(found.has_value(),
           qPrintable(QStringLiteral("the program's manifest has no %1 (%2), error %3")
                          .arg(name, nameSpace)
                          .arg(GetLastError())));
  QCOMPARE(found->simplified(), value);
}

// The program's own window, as the system has it: aware of each monitor's pixels (version 2), at
// the setting, and whole on the screen.
void DpiTest::theProgramDrawsAtTheSetting() {
  const int dpi = Setting("QUANDREL_DPI");
  if (dpi == 0) QSKIP("QUANDREL_DPI names no setting (tests/windows/dpi-prefix sets one)");
  SettingsAside aside;
  QVERIFY(aside.Moved());
  QProcess program;
  const Ending ending(program);
  HWND window = Start(program);
  QVERIFY2(window != nullptr, "the program's window did not show");
  // The manifest's first choice where the system knows it, else its second (Windows before 10
  // 1703, and Wine, which knows no version 2).
  const bool second =
      IsValidDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != FALSE;
  QVERIFY2(AreDpiAwarenessContextsEqual(GetWindowDpiAwarenessContext(window),
                                        second ? DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
                                               : DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE),
           second ? "the program's window is not aware of each monitor's pixels (version 2)"
                  : "the program's window is not aware of each monitor's pixels");
  QCOMPARE(static_cast<int>(GetDpiForWindow(window)), dpi);
  RECT outer{};
  QVERIFY(GetWindowRect(window, &outer));
  const QRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  QVERIFY2(screen.contains(ToQRect(outer)),
           qPrintable(QStringLiteral("the window %1,%2 %3x%4 is not whole on the screen %5x%6")
                          .arg(outer.left)
                          .arg(outer.top)
                          .arg(outer.right - outer.left)
                          .arg(outer.bottom - outer.top)
                          .arg(screen.width())
                          .arg(screen.height())));
  Close(program, window);
  QVERIFY(aside.PutBack());
}

// Closed at one setting, the program writes that setting; at the next start the stored
// rectangle is taken where the setting is the same, and the designed one where it is not, while
// the state comes back either way. Each run leaves the window maximized over a rectangle of its
// own for the next.
void DpiTest::aPlacementComesBackAtItsOwnSettingOnly() {
  const int dpi = Setting("QUANDREL_DPI");
  if (dpi == 0) QSKIP("QUANDREL_DPI names no setting (tests/windows/dpi-prefix sets one)");
  const int before = Setting("QUANDREL_DPI_BEFORE");
  const QString path = SettingsPath();
  std::optional<WINDOWPLACEMENT> designed;
  std::optional<QRect> stored;
  if (before == 0) {
    QFile::remove(path);
  } else {
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const TIniFile ini(path);
    QCOMPARE(ini.ReadInteger(kSection, QStringLiteral("PixelsPerInch"), 0), before);
    QCOMPARE(ini.ReadInteger(kSection, QStringLiteral("ShowCmd"), 0), SW_SHOWMAXIMIZED);
    const QStringList words =
        ini.ReadString(kSection, QStringLiteral("NormPos"), QString()).split(u',');
    QCOMPARE(words.size(), 4);
    stored = QRect(QPoint(words[0].toInt(), words[1].toInt()),
                   QPoint(words[2].toInt() - 1, words[3].toInt() - 1));
    if (before != dpi) {
      designed = DesignedPlacement();
      QVERIFY2(designed.has_value(), "the program without settings showed no window");
      QVERIFY2(ToQRect(designed->rcNormalPosition) != *stored,
               "the stored rectangle is the designed one: the test cannot tell them apart");
    }
  }

  QProcess program;
  const Ending ending(program);
  HWND window = Start(program);
  QVERIFY2(window != nullptr, "the program's window did not show");
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // The placement's rectangle is in workspace coordinates, the window's in the screen's.
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  if (before != 0) {
    // Maximized as stored; restored, it takes the rectangle the start gave it.
    QVERIFY(WaitFor([&] { return IsZoomed(window) != FALSE; }));
    ShowWindow(window, SW_RESTORE);
    QVERIFY(WaitFor([&] { return IsZoomed(window) == FALSE; }));
    const QRect expected = (before == dpi ? *stored : ToQRect(designed->rcNormalPosition))
                               .translated(area.left, area.top);
    RECT outer{};
    WaitFor([&] { return GetWindowRect(window, &outer) && ToQRect(outer) == expected; });
    QCOMPARE(ToQRect(outer), expected);
  }

  // Somewhere of this setting's own, and maximized over it.
  QVERIFY(GetWindowPlacement(window, &placement));
  const int shift = dpi / 4 + (before == dpi ? 13 : 0);
  const RECT& normal = placement.rcNormalPosition;
  const RECT wanted{normal.left + shift, normal.top + shift / 2, normal.right + shift + 20,
                    normal.bottom + shift / 2 + 10};
  QVERIFY(MoveWindow(window, wanted.left + area.left, wanted.top + area.top,
                     wanted.right - wanted.left, wanted.bottom - wanted.top, TRUE));
  QVERIFY(WaitFor([&] {
    WINDOWPLACEMENT now{};
    now.length = sizeof now;
    return GetWindowPlacement(window, &now) && ToQRect(now.rcNormalPosition) == ToQRect(wanted);
  }));
  ShowWindow(window, SW_MAXIMIZE);
  QVERIFY(WaitFor([&] { return IsZoomed(window) != FALSE; }));
  Close(program, window);

  const TIniFile ini(path);
  QCOMPARE(ini.ReadInteger(kSection, QStringLiteral("PixelsPerInch"), 0), dpi);
  QCOMPARE(ini.ReadInteger(kSection, QStringLiteral("ShowCmd"), 0), SW_SHOWMAXIMIZED);
  QCOMPARE(ini.ReadString(kSection, QStringLiteral("NormPos"), QString()),
           QStringLiteral("%1,%2,%3,%4")
               .arg(wanted.left)
               .arg(wanted.top)
               .arg(wanted.right)
               .arg(wanted.bottom));
}

// The form in this process, which carries the program's manifest: the toolkit reports the
// setting, the window's pixels are the form's scaled by it, and every control lies whole inside
// its parent, clear of its siblings, with its text inside it. The settings file the runs pass on
// is kept out of the way.
void DpiTest::theWholeFormShowsAtTheSetting() {
  const int dpi = Setting("QUANDREL_DPI");
  if (dpi == 0) QSKIP("QUANDREL_DPI names no setting (tests/windows/dpi-prefix sets one)");
  SettingsAside aside;
  QVERIFY(aside.Moved());
  {
    auto form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const auto window = reinterpret_cast<HWND>(form->winId());
    QCOMPARE(static_cast<int>(GetDpiForWindow(window)), dpi);
    const QScreen* screen = form->screen();
    QVERIFY(screen != nullptr);
    QCOMPARE(qRound(screen->logicalDotsPerInchY() * screen->devicePixelRatio()), dpi);
    const double ratio = form->devicePixelRatioF();
    QCOMPARE(ratio, dpi / 96.0);
    RECT client{};
    QVERIFY(GetClientRect(window, &client));
    QCOMPARE(QSize(client.right, client.bottom),
             QSize(qRound(form->width() * ratio), qRound(form->height() * ratio)));

    QStringList faults;
    QList<QWidget*> controls;
    for (QWidget* control : form->findChildren<QWidget*>()) {
      // The toolkit's own parts of a control (viewports, scroll bars) are the control's business.
      if (control->objectName().isEmpty() || control->objectName().startsWith("qt_")) continue;
      if (!control->isVisibleTo(form.get())) continue;
      controls << control;
    }
    QVERIFY(controls.size() >= 10);
    for (QWidget* control : controls) {
      const QRect inParent = control->geometry();
      QWidget* parent = control->parentWidget();
      if (!parent->rect().contains(inParent)) {
        faults << QStringLiteral("%1 is cut off by %2")
                      .arg(control->objectName(), parent->objectName());
      }
      for (QWidget* other : controls) {
        if (other != control && other->parentWidget() == parent &&
            other->geometry().intersects(inParent) && control->objectName() < other->objectName()) {
          faults
              << QStringLiteral("%1 overlaps %2").arg(control->objectName(), other->objectName());
        }
      }
      QString text;
      if (auto* button = qobject_cast<QPushButton*>(control)) text = button->text();
      if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
      text.remove(u'&');
      if (!text.isEmpty() &&
          control->fontMetrics().horizontalAdvance(text) > control->contentsRect().width()) {
        faults << QStringLiteral("the text of %1 does not fit it").arg(control->objectName());
      }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
  }
  QVERIFY(aside.PutBack());
}

QTEST_MAIN(DpiTest)
#include "DpiTest.moc"
