/*
 * Links the caches of nested listings into a stack per thread: each keeps the one active before
 * it, so they must be destroyed in reverse order of creation.
 */
#include "platform/linux/ProcessNameCache.h"

namespace {

thread_local ProcessNameCache* activeCache = nullptr;

}  // namespace

ProcessNameCache::ProcessNameCache() : previous_(activeCache) {
  activeCache = this;
}

ProcessNameCache::~ProcessNameCache() {
  activeCache = previous_;
}

ProcessNameCache* ProcessNameCache::Active() {
  return activeCache;
}

const std::string* ProcessNameCache::Find(std::uint32_t pid) const {
  const auto found = names_.find(pid);
  // Points into the map, so it must not outlive the cache.
  return found == names_.end() ? nullptr : &found->second;
}

void ProcessNameCache::Remember(std::uint32_t pid, const std::string& name) {
  names_.insert_or_assign(pid, name);
}
