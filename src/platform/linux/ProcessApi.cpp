// The ToolHelp process services over /proc.

#include <new>

#include "platform/WinApi.h"
#include "platform/linux/LastError.h"
#include "platform/linux/PlatformSeams.h"
#include "platform/linux/ProcessSnapshot.h"
#include "platform/linux/SnapshotHandles.h"

namespace {

// The checks both walking functions share; nullptr (with the last error set) when the walk
// cannot start.
ProcessSnapshot* WalkTarget(HANDLE snapshot, const PROCESSENTRY32* entry) {
  // The handle is checked before the entry, so when both are bad the error is
  // ERROR_INVALID_HANDLE.
  ProcessSnapshot* target = SnapshotHandles::Find(snapshot);
  if (target == nullptr) {
    LastError::Set(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The caller sets dwSize beforehand; a smaller value means a structure too short for what the
  // walk writes.
  if (entry == nullptr || entry->dwSize < sizeof(PROCESSENTRY32)) {
    LastError::Set(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PlatformSeams& seams = PlatformSeams::Get();
  if (seams.nextSnapshotWalk) {
    // Taken out and cleared before it runs, so it is used up even if it throws, and it may install
    // a successor.
    const auto walk = std::move(seams.nextSnapshotWalk);
    seams.nextSnapshotWalk = nullptr;
    walk();
  }
  return target;
}

}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) {
  if (PlatformSeams::Get().processServicesMissing) {
    LastError::Set(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  // Without TH32CS_SNAPPROCESS the snapshot is still made, but its walk ends at once.
  return SnapshotHandles::Add(
      std::make_unique<ProcessSnapshot>((flags & TH32CS_SNAPPROCESS) != 0, processId));
}

BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry) {
  ProcessSnapshot* target = WalkTarget(snapshot, entry);
  if (target == nullptr) return FALSE;
  // First goes back to the start, so one snapshot can be walked again.
  if (!target->First(*entry)) {
    LastError::Set(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) {
  ProcessSnapshot* target = WalkTarget(snapshot, entry);
  if (target == nullptr) return FALSE;
  // Works without Process32First too, then starting at the first process. The end of the walk is a
  // failure whose code tells it from a bad handle or entry.
  if (!target->Next(*entry)) {
    LastError::Set(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  if (!SnapshotHandles::Close(handle)) {
    LastError::Set(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD GetLastError() {
  return LastError::Get();
}

void SetLastError(DWORD code) {
  LastError::Set(code);
}
