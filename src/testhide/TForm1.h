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
  // The owner column's text for the name, made once per owner in the running rebuild (a pure
  // function of the name, so no row shows another's).
  const QString& OwnerColumnText(const std::string& owner);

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
  // The column texts of the last few owners within the running rebuild: the rows of one program
  // share the text its name gave. One is not enough: a manager's own windows can stand between
  // every two of a program's (kwin_x11 keeps one beside each client).
  struct OwnerText {
    std::string name;
    QString text;
  };
  static constexpr std::size_t kOwnerTexts = 8;
  std::vector<OwnerText> FOwnerTexts;  // the oldest replaced first
  std::size_t FOwnerTextNext = 0;
};

// The main form, for as long as it exists.
extern TForm1* Form1;
