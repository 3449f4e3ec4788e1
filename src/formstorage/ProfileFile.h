#pragma once
// The private-profile (INI) file functions under the names the program was written against.
//
// Lines are 8-bit text ("[" section "]" opens a section, key "=" value is an entry; a file in
// UTF-16 with its byte-order mark is read as UTF-8 and written back in UTF-16, ProfileEncoding);
// section names and keys compare without regard to letter case; CR LF, LF and a lone CR all end a
// line. A bare file name lives in the user's configuration directory ($XDG_CONFIG_HOME, else
// ~/.config), the place this platform gives a settings name without a directory.
//
// Every write replaces the whole file atomically (AtomicFile), so a crash never leaves half a
// file behind.

#include <string>

#include "platform/WinApi.h"

// Where the profile functions keep a file of the given name.
class ProfileFile {
 public:
  // A bare name (no "/"; on Windows no "\\" or ":" either) lies in the user's configuration
  // directory; any other name is taken as it is.
  static std::string Resolve(const std::string& fileName);
  // The user's configuration directory: $XDG_CONFIG_HOME when it is an absolute path, else
  // ~/.config; on Windows the Quandrel folder of the roaming application data (%APPDATA%).
  static std::string ConfigDirectory();
};
