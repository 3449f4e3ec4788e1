/*
 * Counts calls by putting CountedSnapshot's address into the executable's import table and passing
 * each call on to the address found there before. The count and that address are file-wide,
 * because the system function's signature has no room for an object. The constructor sets
 * systemSnapshot before it changes the slot, so a call that comes through at once has a target;
 * the destructor puts the slot back first and clears the pointer last.
 */
#include "SnapshotCounter.h"

#include <cstring>

namespace {

using Snapshot = HANDLE(WINAPI*)(DWORD, DWORD);

Snapshot systemSnapshot = nullptr;
int calls = 0;

HANDLE WINAPI CountedSnapshot(DWORD flags, DWORD processId) {
  ++calls;
  return systemSnapshot(flags, processId);
}

// The program's import address slot of kernel32's function; nullptr when it imports none.
void** ImportSlot(const char* library, const char* function) {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* entry =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
    // The loader overwrites the FirstThunk entries with addresses, so the names are read from the
    // parallel OriginalFirstThunk list where there is one.
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        base + (entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
        return reinterpret_cast<void**>(&slots->u1.Function);
      }
    }
  }
  return nullptr;
}

bool Write(void** slot, void* value) {
  DWORD protection = 0;
  if (VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection) == FALSE) return false;
  *slot = value;
  // The old protection goes back; VirtualProtect needs somewhere to store the one it replaces.
  VirtualProtect(slot, sizeof *slot, protection, &protection);
  return true;
}

}  // namespace

SnapshotCounter::SnapshotCounter() {
  void** slot = ImportSlot("kernel32.dll", "CreateToolhelp32Snapshot");
  // A second counter stops here without a slot, so Counting() is false and its destructor changes
  // nothing.
  if (slot == nullptr || systemSnapshot != nullptr) return;
  original_ = *slot;
  systemSnapshot = reinterpret_cast<Snapshot>(original_);
  if (!Write(slot, reinterpret_cast<void*>(&CountedSnapshot))) {
    systemSnapshot = nullptr;
    return;
  }
  slot_ = slot;
  calls = 0;
}

SnapshotCounter::~SnapshotCounter() {
  if (slot_ == nullptr) return;
  Write(slot_, original_);
  systemSnapshot = nullptr;
}

int SnapshotCounter::Count() const {
  return calls;
}

void SnapshotCounter::Reset() {
  calls = 0;
}
