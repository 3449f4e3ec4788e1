#pragma once
// Settings files on Windows' own file calls, for paths in UTF-8.

#include <optional>
#include <string>

class Win32Files {
 public:
  // The user's roaming application-data folder (%APPDATA%); empty when the system names none.
  static std::string RoamingAppData();
  // The file's bytes; nullopt when there is no readable file.
  static std::optional<std::string> Read(const std::string& path);
  // Replaces the file whole: the content goes to a temporary file beside it, written through to
  // the disk, which then takes the old file's place in one step (ReplaceFileW, which keeps the
  // old file's attributes and security; MoveFileExW with write-through for a new file). Missing
  // folders are made. A read-only file, a folder that may not be written or a full disk refuse:
  // false, nothing changed, and *failure says what refused. Temporary files that killed saves
  // left beside the file are removed.
  static bool Replace(const std::string& path, const std::string& content,
                      std::string* failure = nullptr);
};
