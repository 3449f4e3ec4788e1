#include "platform/FontFile.h"

// Windows' fonts are not looked up by file: no file is named, and the caches are not renewed
// through one there.
std::string FontFile::ForFamily(const std::string& /*family*/) {
  return {};
}
