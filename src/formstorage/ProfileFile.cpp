#include "formstorage/ProfileFile.h"

#include "formstorage/PrivateProfile.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "formstorage/AtomicFile.h"
#include "formstorage/ProfileDocument.h"
#include "formstorage/ProfileEncoding.h"

namespace {

constexpr const char* kPathMarks = "/";
constexpr char kSeparator = '/';

}  // namespace

std::string ProfileFile::Resolve(const std::string& fileName) {
  if (fileName.find_first_of(kPathMarks) != std::string::npos) {
    return fileName;
  }
  return ConfigDirectory() + kSeparator + fileName;
}

namespace {

DWORD CopyOut(const std::string& text, char* returned, DWORD size) {
  if (returned == nullptr || size == 0) {
    return 0;
  }
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(returned, text.data(), count);
  returned[count] = '\0';
  return static_cast<DWORD>(count);
}

// A list of names, each closed by a NUL, the list by one more. A list that does not fit is cut at
// the buffer's end, the last name shortened and two NULs closing it, and answers size - 2, as the
// original does.
DWORD CopyList(const std::vector<std::string>& names, char* returned, DWORD size) {
  if (returned == nullptr || size == 0) {
    return 0;
  }
  if (size == 1) {
    returned[0] = '\0';
    return 0;
  }
  std::size_t used = 0;
  for (const std::string& name : names) {
    if (used + name.size() + 2 > size) {
      // A name that filled the buffer to its last character leaves no room at all: the two
      // closing NULs then take the last two places.
      const std::size_t room = used < size - 2 ? size - 2 - used : 0;
      std::memcpy(returned + used, name.data(), std::min(room, name.size()));
      returned[size - 2] = '\0';
      returned[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(returned + used, name.data(), name.size());
    used += name.size();
    returned[used++] = '\0';
  }
  returned[used] = '\0';
  if (used == 0 && size >= 2) {
    returned[1] = '\0';
  }
  return static_cast<DWORD>(used);
}

}  // namespace

std::string ProfileFile::ConfigDirectory() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && configHome[0] == '/') {
    return configHome;
  }
  const char* home = std::getenv("HOME");
  std::string base = home != nullptr ? home : "";
  if (base.empty()) {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
      base = entry->pw_dir;
    }
  }
  return base + "/.config";
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* returned, DWORD size, const char* fileName) {
  const std::string fallback = defaultValue != nullptr ? defaultValue : "";
  if (fileName == nullptr) {
    return CopyOut(fallback, returned, size);
  }
  const std::string content =
      AtomicFile::Read(ProfileFile::Resolve(fileName)).value_or(std::string());
  const ProfileDocument profile =
      ProfileDocument::Parse(ProfileEncoding::Decode(content, ProfileEncoding::Detect(content)));
  if (section == nullptr) {
    return CopyList(profile.Sections(), returned, size);
  }
  if (key == nullptr) {
    return CopyList(profile.Keys(section), returned, size);
  }
  const std::optional<std::string> value = profile.Value(section, key);
  return CopyOut(value.value_or(fallback), returned, size);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
  if (fileName == nullptr || section == nullptr) {
    return FALSE;
  }
  const std::string path = ProfileFile::Resolve(fileName);
  const std::string content = AtomicFile::Read(path).value_or(std::string());
  const ProfileEncoding::Kind encoding = ProfileEncoding::Detect(content);
  ProfileDocument profile = ProfileDocument::Parse(ProfileEncoding::Decode(content, encoding));
  if (key == nullptr) {
    profile.EraseSection(section);
  } else if (value == nullptr) {
    profile.EraseKey(section, key);
  } else {
    profile.Write(section, key, value);
  }
  // Every write goes to the file, even one that changes nothing, so that a file that may not be
  // written refuses each write the same way.
  return AtomicFile::Replace(path, ProfileEncoding::Encode(profile.Serialize(), encoding)) ? TRUE
                                                                                           : FALSE;
}
