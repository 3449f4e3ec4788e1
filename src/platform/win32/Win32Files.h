#pragma once
// Settings files on Windows' own file calls, for paths in UTF-8.

#include <optional>
#include <string>

class Win32Files {
 public:
  // The user's roaming application-data folder (%APPDATA%); empty when the system names none.
  static std::string RoamingAppData();
  // The file's bytes; nullopt when there is no readable file. Where the file is missing but a
  // killed save left a whole new copy of it (path + ".new-<process id>"), that copy takes the
  // file's name and is read: it is then the only whole copy there is.
  static std::optional<std::string> Read(const std::string& path);
  // Replaces the file whole, so that at every moment the file exists whole, old or new (or, for a
  // first save, not at all): the content goes to path + ".part-<process id>", held open without
  // sharing and written through to the disk; the flushed file is renamed to path +
  // ".new-<process id>", which marks it whole, and then renamed over the file, each rename one
  // step of the file system on the same open file. The old file's hidden, system and archive
  // attributes are kept. Missing folders are made. A read-only file, a folder that may not be
  // written or a full disk refuse: false, nothing changed, and *failure says what refused.
  // Temporary files that killed saves left beside the file are removed, a whole one only when the
  // file itself is there.
  static bool Replace(const std::string& path, const std::string& content,
                      std::string* failure = nullptr);

  // Called with a name before each file call of Read and Replace, so that a test can stop the
  // process at exactly that call; none is set in the program.
  using CallWatcher = void (*)(const char* call);
  static void SetCallWatcher(CallWatcher watcher);
};
