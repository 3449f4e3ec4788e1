#include "platform/linux/ProcessSnapshot.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/linux/PlatformSeams.h"
#include "platform/linux/ProcessName.h"
#include "platform/linux/ProcessNameCache.h"

ProcessSnapshot::ProcessSnapshot(bool withProcesses, DWORD namedProcess)
    : namedProcess_(namedProcess) {
  if (!withProcesses) return;
  if (namedProcess_ != 0 && (KnownRunning(namedProcess_) || ProcessRunning(namedProcess_))) {
    namedFirst_ = true;
    othersPending_ = true;
  } else {
    processes_ = ListProcesses();
  }
}

std::vector<DWORD> ProcessSnapshot::ListProcesses() {
  std::vector<DWORD> processes;
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), &::closedir);
  if (!proc) return processes;
  processes.reserve(512);
  while (const dirent* entry = ::readdir(proc.get())) {
    const char* name = entry->d_name;
    if (*name < '1' || *name > '9') continue;
    DWORD pid = 0;
    bool numeric = true;
    for (const char* p = name; *p != '\0'; ++p) {
      if (*p < '0' || *p > '9') {
        numeric = false;
        break;
      }
      pid = pid * 10 + static_cast<DWORD>(*p - '0');
    }
    if (numeric) processes.push_back(pid);
  }
  return processes;
}

bool ProcessSnapshot::ProcessRunning(DWORD pid) {
  if (pid == 0 || pid > static_cast<DWORD>(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 only checks: the process exists unless the kernel knows no such id (a process of
  // another user answers EPERM, and exists). About 1.5 microseconds, against 6 for a pidfd.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool ProcessSnapshot::KnownRunning(DWORD pid) {
  const ProcessNameCache* names = ProcessNameCache::Active();
  return names != nullptr && names->Find(pid) != nullptr;
}

std::string_view ProcessSnapshot::ReadName(DWORD pid, std::string& storage) {
  // The window list asks for the same few owners once per window; within one listing the name
  // read for the first of them stands for the rest.
  ProcessNameCache* names = ProcessNameCache::Active();
  if (names != nullptr) {
    if (const std::string* known = names->Find(pid)) return *known;
  }
  storage = ProcessName::Read(pid);
  if (const auto& seam = PlatformSeams::Get().processNameRead) seam(pid);
  if (names != nullptr && !storage.empty()) names->Remember(pid, storage);
  return storage;
}

bool ProcessSnapshot::First(PROCESSENTRY32& entry) {
  position_ = 0;
  return Next(entry);
}

bool ProcessSnapshot::Next(PROCESSENTRY32& entry) {
  if (namedFirst_ && position_ == 0) {
    ++position_;
    Fill(entry, namedProcess_);
    return true;
  }
  const std::size_t index = namedFirst_ ? position_ - 1 : position_;
  if (index >= processes_.size() && othersPending_) {
    othersPending_ = false;
    for (DWORD pid : ListProcesses()) {
      if (pid != namedProcess_) processes_.push_back(pid);
    }
  }
  if (index >= processes_.size()) return false;
  ++position_;
  Fill(entry, processes_[index]);
  return true;
}

void ProcessSnapshot::Fill(PROCESSENTRY32& entry, DWORD pid) const {
  const DWORD size = entry.dwSize;
  std::memset(&entry, 0, sizeof entry);
  entry.dwSize = size;
  entry.th32ProcessID = pid;
  if (namedProcess_ != 0 && pid != namedProcess_) return;
  // A name read before in this listing is copied straight from where it is kept.
  std::string storage;
  std::string_view name = ReadName(pid, storage);
  if (const auto& seam = PlatformSeams::Get().processNameOverride) {
    if (auto replaced = seam(pid)) {
      storage = std::move(*replaced);
      name = storage;
    }
  }
  const std::size_t length = ProcessName::FitLength(name, sizeof entry.szExeFile);
  std::memcpy(entry.szExeFile, name.data(), length);
  entry.szExeFile[length] = '\0';
}
