#pragma once
// Hooks for tests, for what a real desktop cannot produce on demand. All are empty by default and
// the services only check them for emptiness. Not thread-safe: set them while no service runs.

#include <functional>
#include <optional>
#include <string>

#include "platform/WinApi.h"

struct PlatformSeams {
  // Runs inside EnumWindows right before each callback, with the window the callback gets.
  std::function<void(HWND)> beforeEnumCallback;
  // When true, CreateToolhelp32Snapshot answers 0 as on a platform without the ToolHelp functions.
  bool processServicesMissing = false;
  // Runs once, and is then cleared, when the next snapshot walk (Process32First or
  // Process32Next) starts; may throw, e.g. std::bad_alloc.
  std::function<void()> nextSnapshotWalk;
  // Runs with the process id each time a walk reads a process's executable name.
  std::function<void(DWORD)> processNameRead;
  // Replaces the executable name read for a process when it answers a value (e.g. an empty name,
  // which no process on a running system reports on demand).
  std::function<std::optional<std::string>(DWORD)> processNameOverride;

  static PlatformSeams& Get();
  // Empties every hook.
  static void Reset();
};
