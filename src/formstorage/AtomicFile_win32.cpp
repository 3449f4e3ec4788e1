#include "formstorage/AtomicFile.h"

#include "platform/win32/Win32Files.h"

// On Windows the system's own replace keeps the file whole: a crash leaves the old file or the
// new one.
std::optional<std::string> AtomicFile::Read(const std::string& path) {
  return Win32Files::Read(path);
}

bool AtomicFile::Replace(const std::string& path, const std::string& content,
                         std::string* failure) {
  return Win32Files::Replace(path, content, failure);
}
