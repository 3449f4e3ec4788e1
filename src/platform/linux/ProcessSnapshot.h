#pragma once
// A snapshot of the running processes for the ToolHelp walk (see CreateToolhelp32Snapshot in
// WinApi.h). Entries carry only the process id until a name is wanted, and a snapshot taken for a
// named process lists that process first, so that the usual walk (find one pid, read its name)
// costs one check of that process instead of a listing of /proc and a name per process.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinApi.h"

class ProcessSnapshot {
 public:
  // Takes the snapshot now. namedProcess: the process whose entry gets its executable name, listed
  // first while it runs, the others listed when the walk first goes past it; 0 lists every process
  // now and names every entry.
  ProcessSnapshot(bool withProcesses, DWORD namedProcess);

  // The process ids in /proc now, ascending; empty when /proc cannot be read.
  static std::vector<DWORD> ListProcesses();
  // Whether a process with this id exists now (a thread's id counts as its process's; window
  // owners are named by process ids).
  static bool ProcessRunning(DWORD pid);

  // Fill `entry` (whose dwSize the caller has checked) with the first or the next process;
  // false when there is none left.
  bool First(PROCESSENTRY32& entry);
  bool Next(PROCESSENTRY32& entry);

 private:
  void Fill(PROCESSENTRY32& entry, DWORD pid) const;
  // Whether the running listing has already read this process's name (and so seen it run).
  static bool KnownRunning(DWORD pid);
  // The name, kept in storage when it is read now, else where the listing keeps it.
  static std::string_view ReadName(DWORD pid, std::string& storage);

  // The processes after the named one when it is listed first (held apart: a walk that stops at
  // it, the usual one, then allocates nothing), or all of them.
  std::vector<DWORD> processes_;
  DWORD namedProcess_;
  bool namedFirst_ = false;
  bool othersPending_ = false;
  std::size_t position_ = 0;
};
