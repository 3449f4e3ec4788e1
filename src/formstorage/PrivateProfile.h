#pragma once
// The private-profile functions of Linux, over the same file rules as ProfileFile's (on Windows
// these two are the system's; the program itself reads and writes its settings with TIniFile,
// by the same text rules everywhere).

#include "platform/WinApi.h"

// Copies the value of key in section into returned (at most size - 1 characters, then a NUL)
// and answers the number of characters copied. Blanks around the value are dropped and one pair
// of matching quotes (single or double) enclosing the whole value is removed. A missing key, a
// missing section or a missing file gives defaultValue (nullptr counts as ""). With a null key
// the section's keys are listed instead, with a null section the sections: each followed by a
// NUL, the list closed by one more NUL.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* returned, DWORD size, const char* fileName);

// Writes value under key in section: an existing key's value is replaced in place, a new key is
// appended at the end of its section, a missing section is appended at the end of the file, and
// the first write creates the file. A null key erases the section with all its keys; a null
// value erases the key. Answers FALSE when the write is refused (the file or its directory may
// not be written); then nothing has changed.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
