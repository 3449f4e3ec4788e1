#include "testhide/EnumWindowsProc.h"

#include <array>
#include <cstring>

#include "platform/SystemRules.h"
#include "testhide/TForm1.h"
#include "testhide/WindowClass.h"

QString HandleText(HWND handle) {
  return QString::number(HandleNumber(handle));
}

QString LastPathElement(const QString& name) {
  // "/" is this platform's separator; "\" and ":" are kept for names given the other way.
  // One walk back from the end: the name usually follows the last separator closely, where three
  // searches of the whole path, one a separator, cost more than the rest of the row.
  qsizetype cut = name.size();
  while (cut > 0) {
    const char16_t c = name.at(cut - 1).unicode();
    if (c == u'/' || c == u'\\' || c == u':') break;
    --cut;
  }
  return name.mid(cut);
}

namespace {

// The length of the text without a character cut short at its end: a system that cuts a title to
// the buffer by bytes (Windows in the UTF-8 code page) may end it inside a character, which then
// goes whole.
int WholeCharacters(const char* text, int length) {
  const auto byte = [text](int i) { return static_cast<unsigned char>(text[i]); };
  int lead = length;
  while (lead > 0 && length - lead < 3 && (byte(lead - 1) & 0xC0) == 0x80) --lead;
  if (lead == 0 || byte(lead - 1) < 0xC0) return length;
  const int first = byte(lead - 1);
  const int needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
  return length - (lead - 1) < needed ? lead - 1 : length;
}

}  // namespace

BOOL CALLBACK EnumWindowsProc(HWND handle, LPARAM form) {
  auto* self = reinterpret_cast<TForm1*>(form);
  // A window that vanished since the enumeration gets no row; the others still do. On Windows
  // every question about another program's window is a round trip to the window server (and
  // Wine's EnumWindows has just asked whether the window exists): there the owner's process id,
  // which the row needs anyway, tells that the window exists.
  const bool byProcess = SystemRules::ProcessesPerRebuild();
  DWORD processId = 0;
  if (byProcess ? GetWindowThreadProcessId(handle, &processId) == 0 : IsWindow(handle) == FALSE) {
    return TRUE;
  }
  std::array<char, 255> buffer{};
  GetWindowTextA(handle, buffer.data(), static_cast<int>(buffer.size()));
  const int length = static_cast<int>(strnlen(buffer.data(), buffer.size()));
  QString title = QString::fromUtf8(buffer.data(), WholeCharacters(buffer.data(), length));
  const TImage* mark = self->Image1;
  if (title.isEmpty()) {
    title = QStringLiteral(" < No window title >");
    mark = self->Image2;
  }
  auto* record = new WindowClass;
  record->WindowHandle = handle;
  record->Bitmap = &mark->Picture();
  record->MarkName = mark->accessibleName();
  StringGrid* grid = self->StringGrid1;
  const int row = grid->RowCount() - 1;
  grid->Cols(0).SetStrings(row, title);
  grid->Cols(0).SetObjects(row, record);
  grid->Cols(1).SetStrings(row, HandleText(handle));
  const std::string owner = !byProcess       ? self->GetWindowOwnerName(handle)
                            : processId != 0 ? self->GetProcessExeName(processId)
                                             : std::string();
  grid->Cols(2).SetStrings(row, self->OwnerColumnText(owner));
  grid->SetRowCount(grid->RowCount() + 1);
  return TRUE;
}
