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

// Copies the value of key in section into returned (at most size - 1 characters, then a NUL)
// and answers the number of characters copied. Blanks around the value are dropped and one pair
// of matching quotes (single or double) enclosing the whole value is removed. A missing key, a
// missing section or a missing file gives defaultValue (nullptr counts as ""). With a null key
// the section's keys are listed instead, with a null section the sections: each followed by a
// NUL, the list closed by one more NUL.
#ifndef _WIN32
// (On Windows these two are the system's; the program itself reads and writes its settings with
// TIniFile, by the same text rules everywhere.)
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* returned, DWORD size, const char* fileName);

// Writes value under key in section: an existing key's value is replaced in place, a new key is
// appended at the end of its section, a missing section is appended at the end of the file, and
// the first write creates the file. A null key erases the section with all its keys; a null
// value erases the key. Answers FALSE when the write is refused (the file or its directory may
// not be written); then nothing has changed.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
#endif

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
