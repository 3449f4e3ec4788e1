#include "testhide/TForm1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSocketNotifier>
#include <cstring>
#include <utility>

#include "components/HeaderControl.h"
#include "components/HeaderSection.h"
#include "components/HeaderSections.h"
#include "components/MessageBoxes.h"
#include "formstorage/TFormStorage.h"
#include "platform/DwmFrame.h"
#include "platform/ServiceEvents.h"
#include "platform/SystemRules.h"
#include "platform/VisibleFrame.h"
#include "testhide/EMoveException.h"
#include "testhide/EnumWindowsProc.h"
#include "testhide/StrToInt.h"
#include "testhide/WindowClass.h"

TForm1* Form1 = nullptr;

namespace {

// The form was designed with a font 11 pixels high at 96 pixels per inch.
constexpr int kDesignedFontPixels = 11;
constexpr int kPanelHeight = 46;
constexpr int kHeaderHeight = 19;

// Where one snapshot of every process serves a whole rebuild (process 0; naming one with the
// module flag fails for elevated and protected processes), its walk is done once; elsewhere a
// snapshot taken for one process reads that process alone, and each lookup walks its own.

HANDLE TakeProcessSnapshot(DWORD processId) {
  return SystemRules::ProcessesPerRebuild() ? CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)
                                            : CreateToolhelp32Snapshot(TH32CS_SNAPALL, processId);
}

// Whether the entry is the process's; its name is then the result ("< Unknown >" for none).
bool Matches(const PROCESSENTRY32& entry, DWORD processId, std::string& result) {
  if (entry.th32ProcessID != processId) return false;
  const std::size_t length = strnlen(entry.szExeFile, sizeof(entry.szExeFile));
  result = length > 0 ? std::string(entry.szExeFile, length) : std::string("< Unknown >");
  return true;
}

// The processes of the rebuild's one snapshot, where there is one, for as long as its listing
// runs. A snapshot that cannot be read whole leaves each lookup to take its own.
class RebuildProcesses {
 public:
  explicit RebuildProcesses(std::optional<std::vector<PROCESSENTRY32>>& shared) : shared_(shared) {
    if (!SystemRules::ProcessesPerRebuild()) return;
    const HANDLE snapshot = TakeProcessSnapshot(0);
    try {
      std::vector<PROCESSENTRY32> entries;
      PROCESSENTRY32 entry{};
      entry.dwSize = sizeof(PROCESSENTRY32);
      for (BOOL more = Process32First(snapshot, &entry); more != FALSE;
           more = Process32Next(snapshot, &entry)) {
        entries.push_back(entry);
      }
      shared_ = std::move(entries);
    } catch (...) {
      shared_.reset();
    }
    CloseHandle(snapshot);
  }
  ~RebuildProcesses() { shared_.reset(); }
  RebuildProcesses(const RebuildProcesses&) = delete;
  RebuildProcesses& operator=(const RebuildProcesses&) = delete;

 private:
  std::optional<std::vector<PROCESSENTRY32>>& shared_;
};

}  // namespace

// The pictures live in a static library, whose resource initializer the linker would drop; the
// macro must stand outside any namespace.
static void LoadMarkPictures() {
  Q_INIT_RESOURCE(resources);
}

TForm1::TForm1(QWidget* parent) : TForm(parent) {
  Form1 = this;
  LoadMarkPictures();
  setupUi(this);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  UseDesignedFont(kDesignedFontPixels);
  // Rows must stay as high as their text, or they would overlap.
  if (const int rows = Scaled(StringGrid1->DefaultRowHeight());
      rows != StringGrid1->DefaultRowHeight()) {
    StringGrid1->SetDefaultRowHeight(rows);
  }
  // The columns were designed at the designed text height too.
  HeaderSections* sections = HeaderControl1->Sections();
  for (int i = 0; i < sections->Count(); ++i) {
    HeaderSection* section = sections->Items(i);
    section->SetWidth(Scaled(section->Width()));
  }
  AlignTop(Panel1, kPanelHeight);
  AlignTop(HeaderControl1, kHeaderHeight);
  AlignClient(StringGrid1);
  WireEvents();
  WatchServiceEvents();
  RefreshButton->setFocus();
  setFocusProxy(nullptr);
  FormLoaded();
  FormCreate(this);
}

void TForm1::WatchServiceEvents() {
  // Opened here, before the first listing needs it; what the services hear about the listed
  // windows between listings is read as it comes.
  const int descriptor = ServiceEvents::Descriptor();
  if (descriptor < 0) {
    return;
  }
  auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [notifier] {
    if (!ServiceEvents::Read()) {
      notifier->setEnabled(false);
    }
  });
}

TForm1::~TForm1() {
  // The settings are saved as the base form goes, and a refused save shows a box whose event
  // loop runs while this form is half destroyed: nothing may reach its handlers from now on.
  for (QObject* child : findChildren<QObject*>()) {
    child->disconnect(this);
    child->removeEventFilter(this);
  }
  // Records still held when the window goes without "Exit" (its close box) are released here.
  FreeWindowObjects();
  if (Form1 == this) {
    Form1 = nullptr;
  }
}

void TForm1::WireEvents() {
  connect(RefreshButton, &QPushButton::clicked, this,
          [this] { RefreshButtonClick(RefreshButton); });
  connect(RefreshWindows1, &QAction::triggered, this,
          [this] { RefreshButtonClick(RefreshWindows1); });
  connect(ExitButton, &QPushButton::clicked, this, [this] { Close1Click(ExitButton); });
  connect(CloseProgran1, &QAction::triggered, this, [this] { Close1Click(CloseProgran1); });
  connect(ShowButton, &QPushButton::clicked, this, [this] { ShowButtonClick(ShowButton); });
  connect(ShowSelected1, &QAction::triggered, this, [this] { ShowButtonClick(ShowSelected1); });
  connect(StringGrid1, &StringGrid::OnDblClick, this, &TForm1::ShowButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(CloseButton); });
  connect(CloseSlected1, &QAction::triggered, this, [this] { CloseButtonClick(CloseSlected1); });
  connect(MinButton, &QPushButton::clicked, this, [this] { MinButtonClick(MinButton); });
  connect(MoveButton, &QPushButton::clicked, this, [this] { MoveButtonClick(MoveButton); });
  connect(Xpos, &QLineEdit::textChanged, this, [this] { XposChange(Xpos); });
  connect(YPos, &QLineEdit::textChanged, this, [this] { XposChange(YPos); });
  connect(StringGrid1, &StringGrid::OnDrawCell, this, &TForm1::StringGrid1DrawCell);
  connect(HeaderControl1, &HeaderControl::OnSectionResize, this,
          &TForm1::HeaderControl1SectionResize);
  connect(FormStorage1, &TFormStorage::Restored, this, &TForm1::ApplySectionWidths);
  StringGrid1->SetPopupMenu(PopupMenu1);
  StringGrid1->SetColumnHeader(HeaderControl1);

  // Key presses of the two coordinate fields pass the key filter first; the grid takes the
  // buttons' accelerators as plain letters.
  Xpos->installEventFilter(this);
  YPos->installEventFilter(this);
  TakeAccelerators({StringGrid1});
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (watched != Xpos && watched != YPos)) {
    return TForm::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  // Tab and Backtab move between the form's controls; the fields never see them as typing.
  if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
    return TForm::eventFilter(watched, event);
  }
  const QString text = key->text();
  if (text.size() == 1 && key->key() != Qt::Key_Delete && text.at(0).unicode() < 0x80) {
    char typed = static_cast<char>(text.at(0).unicode());
    XposKeyPress(watched, typed);
    if (typed == 0) {
      return true;
    }
  } else if (!text.isEmpty() && key->key() != Qt::Key_Delete) {
    // Characters outside the 8-bit range are never digits or minus signs.
    return true;
  }
  return TForm::eventFilter(watched, event);
}

void TForm1::FormCreate(QObject* /*Sender*/) {
  FListUpdating = true;
  ApplySectionWidths();
}

void TForm1::Close1Click(QObject* /*Sender*/) {
  FListUpdating = true;
  FreeWindowObjects();
  // Ends the message loop without a close request: Qt 6's quit() first closes every window,
  // which would be the close box's road (the settings saved with "Visible" 0).
  QCoreApplication::exit(0);
}

void TForm1::FreeWindowObjects() {
  GridColumn& titles = StringGrid1->Cols(0);
  for (int row = 0; row < StringGrid1->RowCount(); ++row) {
    if (TObject* record = titles.Objects(row); record != nullptr) {
      delete record;
      titles.SetObjects(row, nullptr);
    }
  }
}

void TForm1::RefreshButtonClick(QObject* /*Sender*/) {
  FListUpdating = true;
  BeginListUpdate();
  FreeWindowObjects();
  StringGrid1->Cols(0).Clear();
  StringGrid1->Cols(1).Clear();
  StringGrid1->Cols(2).Clear();
  StringGrid1->SetRowCount(0);
  {
    const RebuildProcesses processes(FProcesses);
    EnumWindows(EnumWindowsProc, reinterpret_cast<LPARAM>(this));
    FOwnerTexts.clear();
    FOwnerTextNext = 0;
  }
  WindowOps->setPanelEnabled(true);
  if (StringGrid1->Cells(1, StringGrid1->RowCount() - 1).isEmpty()) {
    StringGrid1->SetRowCount(StringGrid1->RowCount() - 1);
  }
  EndListUpdate();
  FListUpdating = false;
  StringGrid1->setFocus();
}

const QString& TForm1::OwnerColumnText(const std::string& owner) {
  for (const OwnerText& known : FOwnerTexts) {
    if (known.name == owner) return known.text;
  }
  OwnerText made{owner, LastPathElement(QString::fromUtf8(owner.c_str()))};
  if (FOwnerTexts.size() < kOwnerTexts) {
    FOwnerTexts.push_back(std::move(made));
    return FOwnerTexts.back().text;
  }
  OwnerText& replaced = FOwnerTexts[FOwnerTextNext];
  FOwnerTextNext = (FOwnerTextNext + 1) % kOwnerTexts;
  replaced = std::move(made);
  return replaced.text;
}

std::string TForm1::GetWindowOwnerName(HWND handle) {
  DWORD processId = 0;
  if (GetWindowThreadProcessId(handle, &processId) == 0 || processId == 0) {
    return {};
  }
  return GetProcessExeName(processId);
}

std::string TForm1::GetProcessExeName(DWORD processId) {
  std::string result;
  const bool ownSnapshot = !FProcesses.has_value();
  HANDLE snapshot = nullptr;
  try {
    if (!ownSnapshot) {
      for (const PROCESSENTRY32& entry : *FProcesses) {
        if (Matches(entry, processId, result)) break;
      }
    } else {
      // Elsewhere than on Windows, naming the process lets the snapshot read only that entry's
      // executable name.
      snapshot = TakeProcessSnapshot(processId);
      PROCESSENTRY32 entry{};
      entry.dwSize = sizeof(PROCESSENTRY32);
      bool more = Process32First(snapshot, &entry) != FALSE;
      while (more && !Matches(entry, processId, result)) {
        more = Process32Next(snapshot, &entry) != FALSE;
      }
    }
  } catch (...) {
    MessageBoxes::ShowMessage(QStringLiteral("Can not determine executable name for this process"));
  }
  if (ownSnapshot) CloseHandle(snapshot);
  return result;
}

void TForm1::ApplySectionWidths() {
  HeaderSections* sections = HeaderControl1->Sections();
  for (int i = 0; i < sections->Count() && i < StringGrid1->ColCount(); ++i) {
    StringGrid1->SetColWidths(i, sections->Items(i)->Width());
  }
}

void TForm1::HeaderControl1SectionResize(HeaderControl* /*HeaderControl*/, HeaderSection* Section) {
  // The column with the section's index follows the divider; a section beyond the grid's
  // columns has none.
  const int index = Section != nullptr ? Section->Index() : -1;
  if (index >= 0 && index < StringGrid1->ColCount()) {
    StringGrid1->SetColWidths(index, Section->Width());
  }
}

void TForm1::StringGrid1DrawCell(QObject* /*Sender*/, int ACol, int ARow, const QRect& Rect,
                                 GridDrawState State) {
  // The title starts 2 pixels in; a mark pushes it to the mark's width plus 16. The handle is
  // right-aligned in 8 characters, 30 pixels in.
  constexpr int kTitleLeft = 2;
  constexpr int kMarkLeft = 2;
  constexpr int kTitleAfterMark = 16;
  constexpr int kHandleLeft = 30;
  constexpr int kHandleField = 8;

  GridCanvas& canvas = StringGrid1->Canvas();
  const QColor brush = canvas.BrushColor();
  const QColor fontColor = canvas.FontColor();
  if (State.selected) {
    // The active colours: the current row looks the same whether or not the window has the focus.
    const QPalette& colours = StringGrid1->palette();
    canvas.SetBrushColor(colours.color(QPalette::Active, QPalette::Highlight));
    canvas.SetFontColor(colours.color(QPalette::Active, QPalette::HighlightedText));
  }
  canvas.FillRect(Rect);
  const QString text = StringGrid1->Cells(ACol, ARow);
  switch (ACol) {
    case 0:
      if (!FListUpdating && !text.isEmpty()) {
        int offset = kTitleLeft;
        const auto* record = dynamic_cast<const WindowClass*>(StringGrid1->Objects(0, ARow));
        if (record != nullptr && record->Bitmap != nullptr && !record->Bitmap->isNull()) {
          canvas.DrawWithWhiteAsBrush(Rect.left() + kMarkLeft, Rect.top(), *record->Bitmap);
          offset = record->Bitmap->width() + kTitleAfterMark;
        }
        canvas.TextOut(Rect.left() + offset, Rect.top(), text);
      }
      break;
    case 1:
      canvas.TextOut(Rect.left() + kHandleLeft, Rect.top(),
                     QStringLiteral("%1").arg(text, kHandleField));
      break;
    case 2:
      canvas.TextOut(Rect.left(), Rect.top(), text);
      break;
    default:
      break;
  }
  canvas.SetBrushColor(brush);
  canvas.SetFontColor(fontColor);
}

const WindowClass* TForm1::SelectedRecord() const {
  return dynamic_cast<const WindowClass*>(StringGrid1->Objects(0, StringGrid1->Row()));
}

void TForm1::BeginListUpdate() {
  // Columns 0, 1 and 2 in that order, and ended in the same order.
  for (int col = 0; col < 3; ++col) {
    StringGrid1->Cols(col).BeginUpdate();
  }
}

void TForm1::EndListUpdate() {
  for (int col = 0; col < 3; ++col) {
    StringGrid1->Cols(col).EndUpdate();
  }
}

void TForm1::ShowButtonClick(QObject* /*Sender*/) {
  // The popup menu and a double click reach the grid before the list was ever loaded.
  const WindowClass* record = SelectedRecord();
  if (record == nullptr) {
    return;
  }
  ShowWindow(record->WindowHandle, SW_SHOW);
  // The system's SW_SHOW may activate only a window it makes visible.
  SystemRules::BringShownWindowForward(record->WindowHandle);
}

void TForm1::MinButtonClick(QObject* /*Sender*/) {
  const WindowClass* record = SelectedRecord();
  if (record == nullptr) {
    return;
  }
  SendMessageA(record->WindowHandle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void TForm1::CloseButtonClick(QObject* /*Sender*/) {
  const WindowClass* record = SelectedRecord();
  if (record == nullptr) {
    return;
  }
  const BOOL closed = CloseWindow(record->WindowHandle);
  const DWORD error = GetLastError();
  if (closed == FALSE) {
    MessageBoxes::ShowMessage(
        QStringLiteral("There was a problem closeing the selected window. Error code : ") +
        QString::number(error));
    return;
  }
  // The rebuild frees the record; only the row index survives it.
  BeginListUpdate();
  const int row = StringGrid1->Row();
  RefreshButton->click();
  StringGrid1->SetRow(std::min(std::max(row - 1, 0), StringGrid1->RowCount() - 1));
  EndListUpdate();
}

void TForm1::MoveButtonClick(QObject* /*Sender*/) {
  const WindowClass* record = SelectedRecord();
  if (record == nullptr) {
    return;
  }
  const HWND handle = record->WindowHandle;
  RECT rect{};
  GetWindowRect(handle, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  try {
    const int y = StrToInt::Convert(YPos->text());
    const int x = StrToInt::Convert(Xpos->text());
    // The last error is the thread's, not the move's: a code left behind by any earlier failed
    // call (a close of a vanished window, say) would otherwise make a good move look failed.
    SetLastError(ERROR_SUCCESS);
    // Nor does a call that succeeded: some systems leave an error behind on success too.
    // (x, y) is where the user is to see the frame: on Windows 10 and 11 the window's rectangle
    // reaches beyond it by borders nobody sees.
    const POINT offset = VisibleFrame::Offset(rect, DwmFrame::ExtendedBounds(handle));
    const BOOL moved = MoveWindow(handle, VisibleFrame::Place(x, offset.x),
                                  VisibleFrame::Place(y, offset.y), width, height, TRUE);
    const DWORD error = moved != FALSE ? ERROR_SUCCESS : GetLastError();
    // 87 stands for a size the server refused; the window was still asked to go to (x, y).
    if (error != ERROR_SUCCESS && error != ERROR_INVALID_PARAMETER) {
      throw EMoveException();
    }
  } catch (...) {
    MessageBoxes::ErrorBox(
        QStringLiteral("An error ocurred while trying to move the selected window"));
  }
}

void TForm1::XposKeyPress(QObject* /*Sender*/, char& Key) {
  // Position is not looked at: a minus sign may go anywhere, and the conversion at Move time
  // rejects what is no number.
  const bool passes = Key == '\b' || Key == '-' || (Key >= '0' && Key <= '9');
  if (!passes) {
    Key = 0;
  }
}

void TForm1::XposChange(QObject* /*Sender*/) {
  MoveButton->setEnabled(!Xpos->text().isEmpty() && !YPos->text().isEmpty());
}
