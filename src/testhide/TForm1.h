#pragma once

#include <QRect>
#include <optional>
#include <string>
#include <vector>

#include "components/StringGrid.h"
#include "components/TForm.h"
#include "platform/WinApi.h"
#include "ui_TForm1.h"

class HeaderControl;
class HeaderSection;
class WindowClass;

// The program's one window: the list of the desktop's top-level windows and the commands on the
// selected one. Its controls come from the form description; the handlers below are wired to
// their events in WireEvents.
class TForm1 : public TForm, public Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  bool ListUpdating() const { return FListUpdating; }
  // Gives each grid column the width of the header section with its index; it follows the form
  // storage's restore of the header.
  void ApplySectionWidths();

 public slots:
  void CloseButtonClick(QObject* Sender);
  void Close1Click(QObject* Sender);
  void RefreshButtonClick(QObject* Sender);
  void ShowButtonClick(QObject* Sender);
  void MinButtonClick(QObject* Sender);
  void MoveButtonClick(QObject* Sender);
  void XposKeyPress(QObject* Sender, char& Key);
  void XposChange(QObject* Sender);
  void FormCreate(QObject* Sender);
  void StringGrid1DrawCell(QObject* Sender, int ACol, int ARow, const QRect& Rect,
                           GridDrawState State);
  void HeaderControl1SectionResize(HeaderControl* HeaderControl, HeaderSection* Section);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend BOOL CALLBACK EnumWindowsProc(HWND handle, LPARAM form);

  void FreeWindowObjects();
  // The record of the current row; none before the list was loaded.
  const WindowClass* SelectedRecord() const;
  // The update brackets on the string lists of the three columns.
  void BeginListUpdate();
  void EndListUpdate();
  std::string GetWindowOwnerName(HWND handle);
  std::string GetProcessExeName(DWORD processId);

  void WireEvents();
  void WatchServiceEvents();

  bool FListUpdating = false;
  // The processes of one snapshot, which the owner lookups of the running rebuild share; none
  // outside a rebuild, or where each lookup takes a snapshot of its own.
  std::optional<std::vector<PROCESSENTRY32>> FProcesses;
  // The last owner's column text within the running rebuild: the windows of one program mostly
  // come one after another, and their rows share the text the first one's name gave.
  struct OwnerText {
    bool valid = false;
    std::string name;
    QString text;
  } FOwnerText;
};

// The main form, for as long as it exists.
extern TForm1* Form1;
