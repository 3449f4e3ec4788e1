// Saves the settings as the program does at its exit, and is stopped at a given file call of the
// save: the process ends there at once, as a kill or a power cut would end it, with status 9.
//
//   quandrel-win32save <settings file> <call> [<value>]
//
// <call> counts the file calls of the read and the save from 1; 0 stops at none. The values of
// the save are all <value> (default "new"), so that an old file, a new one and a mixture of the
// two differ. Ends with status 0 when the save went through, 1 when it was refused.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "formstorage/EIniFileException.h"
#include "formstorage/TIniFile.h"
#include "platform/win32/Win32Files.h"

namespace {

long stopAt = 0;
long calls = 0;

void Count(const char* call) {
  if (++calls == stopAt) {
    std::fprintf(stderr, "stopped at call %ld, %s\n", calls, call);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 9);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: quandrel-win32save <settings file> <call> [<value>]\n");
    return 2;
  }
  stopAt = std::strtol(argv[2], nullptr, 10);
  const QString value = QString::fromUtf8(argc > 3 ? argv[3] : "new");
  Win32Files::SetCallWatcher(Count);
  try {
    TIniFile ini(QString::fromUtf8(argv[1]));
    // Many keys, so that the new text is longer than one small write.
    for (int i = 0; i < 200; ++i) {
      ini.WriteString(QStringLiteral("Window Position"), QStringLiteral("Key%1").arg(i), value);
    }
    ini.UpdateFile();
  } catch (const EIniFileException& refused) {
    std::fprintf(stderr, "%s\n", refused.what());
    return 1;
  }
  std::printf("%ld\n", calls);
  return 0;
}
