// The program on Windows keeps its settings in the roaming application data, with the same keys
// as elsewhere, and its window comes back where it was left at the next start.
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include "HelperStart.h"
#include "Wait.h"
#include "formstorage/ProfileFile.h"
#include "formstorage/TIniFile.h"
#include "platform/WinApi.h"

namespace {

// Drives the real program as a separate process and checks the settings file it leaves and the
// place its window takes. Start launches it through HelperStart and polls this search, which asks
// EnumWindows for a visible window of that process with the form's title and gives nullptr while
// there is none. Close posts WM_CLOSE and waits for the process to end, so the tests look at the
// file after the program has gone. Both tests use the same Quandrel.ini in the program's settings
// folder, so each deletes it first.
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
        // The process may own other top-level windows, and other processes may use the title, so
        // all three conditions are needed.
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

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void savedInTheRoamingApplicationData();
  void aStartTakesTheWholeCopyAKilledSaveLeft();

 private:
  // Starts the program and waits for its window.
  HWND Start(QProcess& program);
  // Closes the window as its close box does, and waits for the program to end.
  void Close(QProcess& program, HWND window);
};

HWND SettingsTest::Start(QProcess& program) {
  if (!HelperStart::Start(program, QStringLiteral(QUANDREL_PROGRAM), {})) return nullptr;
  HWND window = nullptr;
  // The answer of WaitFor is not needed: the lambda leaves the last search result in window,
  // nullptr after a timeout.
  WaitFor([&] { return (window = FindForm(program.processId())) != nullptr; }, ScaledMs(30000));
  return window;
}

void SettingsTest::Close(QProcess& program, HWND window) {
  // Posting returns at once, so the wait below is what keeps a caller from going on before the
  // program has ended.
  PostMessageW(window, WM_CLOSE, 0, 0);
  QVERIFY(program.waitForFinished(ScaledMs(20000)));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
}

void SettingsTest::savedInTheRoamingApplicationData() {
  const QString folder = QString::fromStdString(ProfileFile::ConfigDirectory());
  const QString path = folder + QStringLiteral("\\Quandrel.ini");
  QVERIFY2(folder.contains(QStringLiteral("AppData\\Roaming"), Qt::CaseInsensitive),
           qPrintable(folder));
  QFile::remove(path);

  QProcess program;
  HWND window = Start(program);
  QVERIFY2(window != nullptr, "the program's window did not show");
  RECT outer{};
  QVERIFY(GetWindowRect(window, &outer));
  // Shifts the window and makes it larger, so that place and size are both tested: 100,100,500,400
  // becomes 137,123,587,443, which is 450 by 320 instead of 400 by 300.
  const RECT moved{outer.left + 37, outer.top + 23, outer.right + 37 + 50, outer.bottom + 23 + 20};
  QVERIFY(MoveWindow(window, moved.left, moved.top, moved.right - moved.left,
                     moved.bottom - moved.top, TRUE));
  QVERIFY(WaitFor([&] {
    RECT now{};
    return GetWindowRect(window, &now) && now.left == moved.left && now.top == moved.top;
  }));
  Close(program, window);

  QVERIFY2(QFile::exists(path), qPrintable(path));
  {
    // The keys are those of every other system.
    const QString screen = QStringLiteral("(%1x%2)")
                               .arg(GetSystemMetrics(SM_CXSCREEN))
                               .arg(GetSystemMetrics(SM_CYSCREEN));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList keys;
    bool inForm = false;
    // Splitting at LF leaves the CR of each line, which trimmed() takes off. Any heading sets
    // inForm anew, so keys of other sections are not collected.
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QString text = QString::fromUtf8(line).trimmed();
      if (text.startsWith(u'[')) {
        inForm = text == QStringLiteral("[Window Position]");
      } else if (inForm && text.contains(u'=')) {
        keys << text.section(u'=', 0, 0);
      }
    }
    // The order of the keys counts as well as their names. On a 1024 by 768 screen the fourth is
    // MinMaxPos(1024x768).
    QCOMPARE(keys,
             QStringList({"Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos" + screen, "MinMaxPos",
                          "NormPos" + screen, "NormPos", "Visible", "HeaderControl1_Left",
                          "Sections.Count", "Xpos_Text", "YPos_Text"}));
    const TIniFile ini(path);
    RECT area{};
    // With a work area that begins at 0,40, a window at 137,123 is stored with 137,83.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Workspace coordinates: the screen's less the work area's origin.
    QCOMPARE(ini.ReadString(QStringLiteral("Window Position"), QStringLiteral("NormPos"), {}),
             QStringLiteral("%1,%2,%3,%4")
                 .arg(moved.left - area.left)
                 .arg(moved.top - area.top)
                 .arg(moved.right - area.left)
                 .arg(moved.bottom - area.top));
  }

  QProcess again;
  window = Start(again);
  QVERIFY2(window != nullptr, "the program's window did not show the second time");
  RECT restored{};
  // The window may show before it has its final place. A timeout is left to the comparison below,
  // which prints both rectangles.
  WaitFor([&] {
    return GetWindowRect(window, &restored) && restored.left == moved.left &&
           restored.top == moved.top && restored.right == moved.right &&
           restored.bottom == moved.bottom;
  });
  QCOMPARE(QRect(QPoint(restored.left, restored.top), QPoint(restored.right, restored.bottom)),
           QRect(QPoint(moved.left, moved.top), QPoint(moved.right, moved.bottom)));
  Close(again, window);
}

// A save killed on an earlier version could leave no Quandrel.ini, only the whole new copy
// Quandrel.ini.new-<id> beside where it was. The next start takes that copy: the window comes
// where the copy says, and the save that follows leaves Quandrel.ini and no copy.
void SettingsTest::aStartTakesTheWholeCopyAKilledSaveLeft() {
  const QString folder = QString::fromStdString(ProfileFile::ConfigDirectory());
  const QString path = folder + QStringLiteral("\\Quandrel.ini");
  const QString copy = path + QStringLiteral(".new-792");
  QFile::remove(path);
  QFile::remove(copy);
  QProcess first;
  HWND window = Start(first);
  QVERIFY2(window != nullptr, "the program's window did not show");
  RECT outer{};
  QVERIFY(GetWindowRect(window, &outer));
  Close(first, window);
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // Somewhere the program would not put the window by itself, in workspace coordinates.
  const RECT placed{area.left + 61, area.top + 47, area.left + 61 + (outer.right - outer.left),
                    area.top + 47 + (outer.bottom - outer.top)};
  // The origin cancels out: a window of 400 by 300 gives 61,47,461,347 wherever the work area
  // begins.
  const QString normPos = QStringLiteral("%1,%2,%3,%4")
                              .arg(placed.left - area.left)
                              .arg(placed.top - area.top)
                              .arg(placed.right - area.left)
                              .arg(placed.bottom - area.top);
  {
    // Changes only the position in the file the first run saved, so the copy keeps its other keys.
    TIniFile ini(path);
    const QString screen = QStringLiteral("NormPos(%1x%2)")
                               .arg(GetSystemMetrics(SM_CXSCREEN))
                               .arg(GetSystemMetrics(SM_CYSCREEN));
    // The position is kept twice, under the screen's size and without it; both get the new value
    // so that neither can bring back the old one.
    ini.WriteString(QStringLiteral("Window Position"), screen, normPos);
    ini.WriteString(QStringLiteral("Window Position"), QStringLiteral("NormPos"), normPos);
    ini.UpdateFile();
  }
  // QFile::rename does not overwrite, so the copy's name must be free, as the removal at the start
  // made it.
  QVERIFY(QFile::rename(path, copy));

  QProcess again;
  window = Start(again);
  QVERIFY2(window != nullptr, "the program's window did not show the second time");
  RECT restored{};
  WaitFor([&] {
    return GetWindowRect(window, &restored) && restored.left == placed.left &&
           restored.top == placed.top;
  });
  QCOMPARE(QRect(QPoint(restored.left, restored.top), QPoint(restored.right, restored.bottom)),
           QRect(QPoint(placed.left, placed.top), QPoint(placed.right, placed.bottom)));
  Close(again, window);
  QVERIFY(QFile::exists(path));
  QVERIFY(!QFile::exists(copy));
  // The window was not moved, so it must be saved with the very numbers it was read from.
  const TIniFile ini(path);
  QCOMPARE(ini.ReadString(QStringLiteral("Window Position"), QStringLiteral("NormPos"), {}),
           normPos);
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
