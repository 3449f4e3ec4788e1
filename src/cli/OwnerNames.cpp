#include "cli/OwnerNames.h"

#include <cstring>
#include <string_view>

#include "platform/SystemRules.h"
#include "platform/WinApi.h"

namespace {

// "/" is this platform's separator; "\" and ":" are kept for names given the other way, as the
// form keeps them.
std::string FileName(const char* path) {
  const std::string_view name(path, strnlen(path, sizeof PROCESSENTRY32{}.szExeFile));
  const std::size_t cut = name.find_last_of("/\\:");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

}  // namespace

// A snapshot that could not be taken walks no entry: its first step fails.
const std::string& OwnerNames::Of(std::uint32_t pid) {
  if (SystemRules::ProcessesPerRebuild()) {
    // Every process in one snapshot, taken at the first lookup.
    if (!walked_) {
      walked_ = true;
      const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
      PROCESSENTRY32 entry{};
      entry.dwSize = sizeof entry;
      for (BOOL more = Process32First(snapshot, &entry); more != FALSE;
           more = Process32Next(snapshot, &entry)) {
        names_.emplace(entry.th32ProcessID, FileName(entry.szExeFile));
      }
      CloseHandle(snapshot);
    }
    return names_[pid];
  }
  const auto found = names_.find(pid);
  if (found != names_.end()) return found->second;
  std::string& name = names_[pid];
  // Naming the process lets the snapshot read that entry's name alone.
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, pid);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more != FALSE;
       more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == pid) {
      name = FileName(entry.szExeFile);
      break;
    }
  }
  CloseHandle(snapshot);
  return name;
}
