#include "formstorage/ProfileFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Built by appending: GCC 12 warns falsely of overlapping copies for chains of operator+ at -O3.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) {
    size += part.size();
  }
  std::string joined;
  joined.reserve(size);
  for (std::string_view part : parts) {
    joined.append(part);
  }
  return joined;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    // Only ASCII letters fold; bytes of multi-byte characters compare as they are.
    const auto lower = [](unsigned char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    };
    if (lower(x) != lower(y)) {
      return false;
    }
  }
  return true;
}

// One line of the file as it was read: its text without the line end, and whether the line end
// was CR LF, so that lines this module does not touch are written back byte for byte.
struct Line {
  std::string text;
  bool crlf = false;
};

class ProfileText {
 public:
  static ProfileText Parse(const std::string& content) {
    ProfileText profile;
    std::size_t start = 0;
    bool sawLineEnd = false;
    while (start < content.size()) {
      const std::size_t end = content.find('\n', start);
      Line line;
      if (end == std::string::npos) {
        line.text = content.substr(start);
        start = content.size();
      } else {
        line.text = content.substr(start, end - start);
        if (!line.text.empty() && line.text.back() == '\r') {
          line.text.pop_back();
          line.crlf = true;
        }
        if (!sawLineEnd) {
          profile.crlf_ = line.crlf;
          sawLineEnd = true;
        }
        start = end + 1;
      }
      profile.lines_.push_back(std::move(line));
    }
    return profile;
  }

  std::string Serialize() const {
    std::string out;
    for (const Line& line : lines_) {
      out += line.text;
      out += line.crlf ? "\r\n" : "\n";
    }
    return out;
  }

  // The index of the section's header line.
  std::optional<std::size_t> FindSection(std::string_view name) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      std::string_view header;
      if (SectionName(lines_[i].text, &header) && EqualNoCase(header, name)) {
        return i;
      }
    }
    return std::nullopt;
  }

  // One past the section's last line: the next header, or the end of the file.
  std::size_t SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    std::string_view ignored;
    while (i < lines_.size() && !SectionName(lines_[i].text, &ignored)) {
      ++i;
    }
    return i;
  }

  std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const {
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
      std::string_view name;
      std::string_view value;
      if (Entry(lines_[i].text, &name, &value) && EqualNoCase(name, key)) {
        return i;
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> Value(std::string_view section, std::string_view key) const {
    const auto header = FindSection(section);
    if (!header) {
      return std::nullopt;
    }
    const auto line = FindKey(*header, key);
    if (!line) {
      return std::nullopt;
    }
    std::string_view name;
    std::string_view value;
    Entry(lines_[*line].text, &name, &value);
    value = TrimBlanks(value);
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\'')) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }

  std::vector<std::string> Keys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const auto header = FindSection(section)) {
      const std::size_t end = SectionEnd(*header);
      for (std::size_t i = *header + 1; i < end; ++i) {
        std::string_view name;
        std::string_view value;
        if (Entry(lines_[i].text, &name, &value)) {
          keys.emplace_back(name);
        }
      }
    }
    return keys;
  }

  std::vector<std::string> Sections() const {
    std::vector<std::string> sections;
    for (const Line& line : lines_) {
      std::string_view name;
      if (SectionName(line.text, &name)) {
        sections.emplace_back(name);
      }
    }
    return sections;
  }

  void EraseSection(std::string_view section) {
    if (const auto header = FindSection(section)) {
      const std::size_t end = SectionEnd(*header);
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header),
                   lines_.begin() + static_cast<std::ptrdiff_t>(end));
    }
  }

  void EraseKey(std::string_view section, std::string_view key) {
    if (const auto header = FindSection(section)) {
      if (const auto line = FindKey(*header, key)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
      }
    }
  }

  void Write(std::string_view section, std::string_view key, std::string_view value) {
    const auto header = FindSection(section);
    if (!header) {
      // A new section goes to the end of the file, set off from what is there by a blank line.
      if (!lines_.empty() && !TrimBlanks(lines_.back().text).empty()) {
        Append(lines_.size(), std::string());
      }
      Append(lines_.size(), Joined({"[", section, "]"}));
      Append(lines_.size(), Joined({key, "=", value}));
      return;
    }
    if (const auto line = FindKey(*header, key)) {
      std::string& text = lines_[*line].text;
      text = Joined({std::string_view(text).substr(0, text.find('=') + 1), value});
      return;
    }
    // The end of the section is after its last line that is not blank, so that the blank line
    // before the next section stays where it is.
    std::size_t at = SectionEnd(*header);
    while (at > *header + 1 && TrimBlanks(lines_[at - 1].text).empty()) {
      --at;
    }
    Append(at, Joined({key, "=", value}));
  }

 private:
  static bool SectionName(std::string_view text, std::string_view* name) {
    text = TrimBlanks(text);
    if (text.empty() || text.front() != '[') {
      return false;
    }
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      return false;
    }
    *name = TrimBlanks(text.substr(1, close - 1));
    return true;
  }

  static bool Entry(std::string_view text, std::string_view* name, std::string_view* value) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      return false;
    }
    std::string_view ignored;
    if (SectionName(text, &ignored)) {
      return false;
    }
    *name = TrimBlanks(text.substr(0, equals));
    *value = text.substr(equals + 1);
    return true;
  }

  void Append(std::size_t at, std::string text) {
    Line line;
    line.text = std::move(text);
    line.crlf = crlf_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  }

  std::vector<Line> lines_;
  bool crlf_ = false;
};

// The file's bytes; nullopt when there is no readable regular file.
std::optional<std::string> ReadFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::string content(static_cast<std::size_t>(info.st_size), '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<std::size_t>(in.gcount()));
  return content;
}

bool MakeDirectories(const std::string& directory) {
  if (directory.empty()) {
    return true;
  }
  struct stat info {};
  if (stat(directory.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode);
  }
  const std::size_t slash = directory.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(directory.substr(0, slash))) {
    return false;
  }
  // The configuration directory is private to the user, as the XDG directories are.
  return mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Whether the file, if it exists, and its directory may be written. A file without any write
// permission bit plays the original platform's read-only attribute and refuses every user, root
// included. The same holds for a directory without any write permission bit: root could still
// create the temporary file there, but a directory that nobody may write into refuses the write,
// as it does for every other user.
bool Writable(const std::string& path, const std::string& directory, bool* exists, mode_t* mode) {
  struct stat info {};
  *exists = stat(path.c_str(), &info) == 0;
  if (*exists) {
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
      return false;
    }
    *mode = info.st_mode & 07777;
  }
  struct stat dirInfo {};
  if (stat(directory.c_str(), &dirInfo) != 0 || !S_ISDIR(dirInfo.st_mode) ||
      (dirInfo.st_mode & 0222) == 0 || access(directory.c_str(), W_OK | X_OK) != 0) {
    return false;
  }
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& content) {
  std::string target = path;
  // A settings file reached through a symbolic link stays a link: the file it names is replaced.
  if (char* real = realpath(path.c_str(), nullptr); real != nullptr) {
    target = real;
    std::free(real);
  }
  const std::string directory = DirectoryOf(target);
  if (!MakeDirectories(directory)) {
    return false;
  }
  bool exists = false;
  mode_t mode = 0;
  if (!Writable(target, directory, &exists, &mode)) {
    return false;
  }

  std::random_device seed;
  std::mt19937 random(seed());
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = target + ".tmp" + std::to_string(random() % 1000000);
    // A new file gets the usual 0666 less the umask; a replaced one keeps its mode (below).
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) {
      return false;
    }
  }
  if (fd < 0) {
    return false;
  }
  bool ok = WriteAll(fd, content);
  if (ok && exists) {
    ok = fchmod(fd, mode) == 0;
  }
  ok = close(fd) == 0 && ok;
  if (ok) {
    ok = rename(temporary.c_str(), target.c_str()) == 0;
  }
  if (!ok) {
    unlink(temporary.c_str());
  }
  return ok;
}

DWORD CopyOut(const std::string& text, char* returned, DWORD size) {
  if (returned == nullptr || size == 0) {
    return 0;
  }
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(returned, text.data(), count);
  returned[count] = '\0';
  return static_cast<DWORD>(count);
}

// A list of names, each closed by a NUL, the list by one more. A list that does not fit is cut
// after the last name that fits whole and answers size - 2, as the original does.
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
      const std::size_t room = size - 2 - used;
      std::memcpy(returned + used, name.data(), room);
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

std::string ProfileFile::Resolve(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) {
    return fileName;
  }
  return ConfigDirectory() + "/" + fileName;
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* returned, DWORD size, const char* fileName) {
  const std::string fallback = defaultValue != nullptr ? defaultValue : "";
  if (fileName == nullptr) {
    return CopyOut(fallback, returned, size);
  }
  const std::optional<std::string> content = ReadFile(ProfileFile::Resolve(fileName));
  const ProfileText profile = ProfileText::Parse(content.value_or(std::string()));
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
  const std::optional<std::string> content = ReadFile(path);
  ProfileText profile = ProfileText::Parse(content.value_or(std::string()));
  if (key == nullptr) {
    profile.EraseSection(section);
  } else if (value == nullptr) {
    profile.EraseKey(section, key);
  } else {
    profile.Write(section, key, value);
  }
  // Every write goes to the file, even one that changes nothing, so that a file that may not be
  // written refuses each write the same way.
  return ReplaceFile(path, profile.Serialize()) ? TRUE : FALSE;
}
