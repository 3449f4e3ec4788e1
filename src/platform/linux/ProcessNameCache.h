#pragma once
// The owners' executable names read during one listing of the windows, on any desktop: the list
// asks for the same few owners once per window, so several windows of one process cost one read
// of its name, and a process whose name was read now is known to run. It forgets with the
// listing, so that an ended process's id taken over by another is read anew the next time.

#include <cstdint>
#include <string>
#include <unordered_map>

class ProcessNameCache {
 public:
  // Becomes the active cache on this thread for its lifetime; a nested listing's restores the
  // outer one.
  ProcessNameCache();
  ~ProcessNameCache();
  ProcessNameCache(const ProcessNameCache&) = delete;
  ProcessNameCache& operator=(const ProcessNameCache&) = delete;

  // The cache of the listing running on this thread, or nullptr.
  static ProcessNameCache* Active();

  // nullptr when the name has not been read during this listing.
  const std::string* Find(std::uint32_t pid) const;
  void Remember(std::uint32_t pid, const std::string& name);

 private:
  ProcessNameCache* previous_;
  std::unordered_map<std::uint32_t, std::string> names_;
};
