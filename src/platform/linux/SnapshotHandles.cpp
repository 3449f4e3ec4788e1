#include "platform/linux/SnapshotHandles.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/linux/ProcessSnapshot.h"

namespace {
// A walk takes a snapshot, reads it and closes it: one or two are open at a time, and a short
// list searched from its newest end finds them faster than a hash map allocates its node.
struct Registry {
  std::mutex mutex;
  std::vector<std::pair<HANDLE, std::unique_ptr<ProcessSnapshot>>> snapshots;

  auto Lookup(HANDLE handle) {
    const auto found = std::find_if(snapshots.rbegin(), snapshots.rend(),
                                    [handle](const auto& entry) { return entry.first == handle; });
    return found == snapshots.rend() ? snapshots.end() : std::prev(found.base());
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}
}  // namespace

HANDLE SnapshotHandles::Add(std::unique_ptr<ProcessSnapshot> snapshot) {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  HANDLE handle = snapshot.get();
  registry.snapshots.emplace_back(handle, std::move(snapshot));
  return handle;
}

ProcessSnapshot* SnapshotHandles::Find(HANDLE handle) {
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const auto found = registry.Lookup(handle);
  return found == registry.snapshots.end() ? nullptr : found->second.get();
}

bool SnapshotHandles::Close(HANDLE handle) {
  std::unique_ptr<ProcessSnapshot> closing;
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const auto found = registry.Lookup(handle);
  if (found == registry.snapshots.end()) return false;
  closing = std::move(found->second);
  registry.snapshots.erase(found);
  return true;
}
