#pragma once
// Counts this program's calls of the system's CreateToolhelp32Snapshot, the form's among them:
// while a counter lives, the program's import of the function goes through it to the system's
// own, so every snapshot is still real. One counter at a time.

#include "platform/WinApi.h"

class SnapshotCounter {
 public:
  SnapshotCounter();
  ~SnapshotCounter();
  SnapshotCounter(const SnapshotCounter&) = delete;
  SnapshotCounter& operator=(const SnapshotCounter&) = delete;

  // Whether the program's import was found and now counts.
  bool Counting() const { return slot_ != nullptr; }
  int Count() const;
  void Reset();

 private:
  void** slot_ = nullptr;
  void* original_ = nullptr;
};
