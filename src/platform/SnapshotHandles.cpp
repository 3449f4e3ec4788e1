/*
 * Keeps snapshots in one process-wide map that owns them, keyed by their own address, which
 * doubles as the handle. Each operation holds the registry's mutex, but the pointer from Find is
 * used after the lock is released, so it is valid only until Close is called for that handle.
 */
#include "platform/SnapshotHandles.h"

#include <mutex>
#include <unordered_map>

#include "platform/ProcessSnapshot.h"

namespace {
struct Registry {
  std::mutex mutex;
  std::unordered_map<HANDLE, std::unique_ptr<ProcessSnapshot>> snapshots;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}
}  // namespace

HANDLE SnapshotHandles::Add(std::unique_ptr<ProcessSnapshot> snapshot) {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  // Taken before the move below empties the unique_ptr.
  HANDLE handle = snapshot.get();
  registry.snapshots.emplace(handle, std::move(snapshot));
  return handle;
}

ProcessSnapshot* SnapshotHandles::Find(HANDLE handle) {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const auto found = registry.snapshots.find(handle);
  return found == registry.snapshots.end() ? nullptr : found->second.get();
}

bool SnapshotHandles::Close(HANDLE handle) {
  // Declared before the lock so that it is destroyed after it: the snapshot is freed with the
  // mutex already released.
  std::unique_ptr<ProcessSnapshot> closing;
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const auto found = registry.snapshots.find(handle);
  if (found == registry.snapshots.end()) return false;
  closing = std::move(found->second);
  registry.snapshots.erase(found);
  return true;
}
