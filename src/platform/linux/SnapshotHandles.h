#pragma once
// The live process snapshots behind HANDLE values, so that a stale or foreign handle is refused
// instead of followed.

#include <memory>

#include "platform/WinApi.h"

class ProcessSnapshot;

class SnapshotHandles {
 public:
  static HANDLE Add(std::unique_ptr<ProcessSnapshot> snapshot);
  // nullptr when the handle names no live snapshot.
  static ProcessSnapshot* Find(HANDLE handle);
  static bool Close(HANDLE handle);
};
