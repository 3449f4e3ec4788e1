/*
 * Steers the toolkit through an environment variable set in this process, so the call works only
 * before the toolkit reads it; a variable that is present but empty counts as no choice.
 */
#include "platform/win32/Win32FontEngine.h"

#include <cstdlib>

#include "platform/WinApi.h"

void Win32FontEngine::ChooseBeforeStart() {
  if (!UnderWine()) return;
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen != nullptr && *chosen != '\0') return;
  _putenv_s("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}

bool Win32FontEngine::UnderWine() {
  // Wine's ntdll exports its version; Windows' has no such function.
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
