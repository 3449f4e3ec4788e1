#include "platform/ConsoleOutput.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/WinApi.h"

namespace {

// A handle the caller gave (a file, a pipe, a console) is kept: a redirection must hold.
bool Leads(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Lines end in a line feed alone, as on every other desktop: a script reads the same bytes
// wherever it runs.
void Binary() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace

void ConsoleOutput::Attach() {
  const bool out = Leads(STD_OUTPUT_HANDLE);
  const bool err = Leads(STD_ERROR_HANDLE);
  if (out && err) {
    Binary();
    return;
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS) == FALSE) return;
  // The answer is UTF-8, as the program's 8-bit texts are.
  SetConsoleOutputCP(CP_UTF8);
  FILE* reopened = nullptr;
  if (!out) freopen_s(&reopened, "CONOUT$", "w", stdout);
  if (!err) freopen_s(&reopened, "CONOUT$", "w", stderr);
  Binary();
}
