/*
 * Walks a process snapshot entry by entry and copies the executable name of the first one whose id
 * equals pid.
 */
#include "ExeName.h"

QByteArray ExeNameOf(DWORD pid) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, pid);
  PROCESSENTRY32 entry;
  entry.dwSize = 296;
  QByteArray name = "no match";
  for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == pid) {
      name = entry.szExeFile;
      break;
    }
  }
  CloseHandle(snapshot);
  return name;
}
