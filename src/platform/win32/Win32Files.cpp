#include "platform/win32/Win32Files.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/Win32Text.h"

namespace {

struct HandleCloser {
  void operator()(void* handle) const {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// What the system said, for a person to act on.
std::string Describe(const std::string& what, DWORD code) {
  wchar_t* message = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text = message != nullptr ? Win32Text::Utf8(message) : std::string();
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return what + ": " + (text.empty() ? "error " + std::to_string(code) : text);
}

bool Fail(std::string* failure, const std::string& what, DWORD code) {
  if (failure != nullptr) *failure = Describe(what, code);
  return false;
}

Win32Files::CallWatcher callWatcher = nullptr;

void Watch(const char* call) {
  if (callWatcher != nullptr) callWatcher(call);
}

constexpr const wchar_t* kUnfinished = L".part-";
constexpr const wchar_t* kWhole = L".new-";

// Makes the folders above path that are missing.
bool MakeFolders(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos || cut == 0) return true;
  const std::wstring folder = path.substr(0, cut);
  if (folder.size() == 2 && folder[1] == L':') return true;
  Watch("GetFileAttributesW");
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!MakeFolders(folder)) return false;
  Watch("CreateDirectoryW");
  return CreateDirectoryW(folder.c_str(), nullptr) != FALSE ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

std::wstring FolderOf(const std::wstring& target) {
  const std::size_t cut = target.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : target.substr(0, cut + 1);
}

std::wstring BaseNameOf(const std::wstring& target) {
  const std::size_t cut = target.find_last_of(L"\\/");
  return cut == std::wstring::npos ? target : target.substr(cut + 1);
}

// Whether name is the file's base name, then marker, then a process id.
bool IsTemporary(const std::wstring& name, const std::wstring& base, const wchar_t* marker) {
  const std::wstring prefix = base + marker;
  if (name.size() <= prefix.size() || _wcsnicmp(name.c_str(), prefix.c_str(), prefix.size()) != 0) {
    return false;
  }
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < L'0' || name[i] > L'9') return false;
  }
  return true;
}

// Calls visit with the full path and the find data of each temporary file of the kind marker
// names beside target.
template <typename Visit>
void ForEachTemporary(const std::wstring& target, const wchar_t* marker, Visit visit) {
  const std::wstring folder = FolderOf(target);
  const std::wstring base = BaseNameOf(target);
  const std::wstring pattern = target + marker + L"*";
  WIN32_FIND_DATAW found{};
  Watch("FindFirstFileW");
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  for (;;) {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        IsTemporary(found.cFileName, base, marker)) {
      visit(folder + found.cFileName, found);
    }
    Watch("FindNextFileW");
    if (FindNextFileW(search, &found) == FALSE) break;
  }
  FindClose(search);
}

// Removes the temporary files that killed saves left beside the file. One that another copy of
// the program is writing now is open without sharing, and refuses to go. A whole copy goes only
// while the file itself is there: without the file it is the settings' only copy.
void RemoveLeftovers(const std::wstring& target) {
  const auto remove = [](const std::wstring& path, const WIN32_FIND_DATAW&) {
    Watch("DeleteFileW");
    DeleteFileW(path.c_str());
  };
  ForEachTemporary(target, kUnfinished, remove);
  Watch("GetFileAttributesW");
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    ForEachTemporary(target, kWhole, remove);
  }
}

// The whole copies that killed saves left beside the missing file, the newest first.
std::vector<std::wstring> WholeCopies(const std::wstring& target) {
  std::vector<std::pair<FILETIME, std::wstring>> copies;
  ForEachTemporary(target, kWhole, [&](const std::wstring& path, const WIN32_FIND_DATAW& found) {
    copies.emplace_back(found.ftLastWriteTime, path);
  });
  std::stable_sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
    return CompareFileTime(&a.first, &b.first) > 0;
  });
  std::vector<std::wstring> paths;
  for (auto& copy : copies) paths.push_back(std::move(copy.second));
  return paths;
}

FileHandle OpenToRead(const std::wstring& path) {
  Watch("CreateFileW");
  return FileHandle(CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Renames the open file in one step of the file system. The new name is a full path: Wine takes a
// bare name as relative to the current folder, not to the file's own.
bool RenameOpenFile(HANDLE file, const std::wstring& to) {
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, to.c_str(), info->FileNameLength);
  Watch("SetFileInformationByHandle");
  return SetFileInformationByHandle(file, FileRenameInfo, info,
                                    static_cast<DWORD>(buffer.size())) != FALSE;
}

}  // namespace

std::string Win32Files::RoamingAppData() {
  wchar_t* folder = nullptr;
  std::string path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
    path = Win32Text::Utf8(folder);
  }
  CoTaskMemFree(folder);
  return path;
}

std::optional<std::string> Win32Files::Read(const std::string& path) {
  const std::wstring target = Win32Text::Wide(path);
  FileHandle file = OpenToRead(target);
  if (file.get() == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
    // One that another copy of the program still holds open is not a leftover, and refuses.
    for (const std::wstring& copy : WholeCopies(target)) {
      // Not over a file that another copy of the program made meanwhile: that one is newer.
      Watch("MoveFileExW");
      if (MoveFileExW(copy.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE ||
          GetLastError() == ERROR_ALREADY_EXISTS) {
        file = OpenToRead(target);
        break;
      }
      // A folder that may not be written keeps the copy under its name; it is read all the same.
      if (GetLastError() == ERROR_ACCESS_DENIED) {
        file = OpenToRead(copy);
        if (file.get() != INVALID_HANDLE_VALUE) break;
      }
    }
  }
  if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string content;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0;
    Watch("ReadFile");
    if (ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) ==
        FALSE) {
      return std::nullopt;
    }
    if (read == 0) break;
    content.append(buffer.data(), read);
  }
  return content;
}

bool Win32Files::Replace(const std::string& path, const std::string& content,
                         std::string* failure) {
  const std::wstring target = Win32Text::Wide(path);
  Watch("GetFileAttributesW");
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Fail(failure, path + " is read-only", ERROR_ACCESS_DENIED);
  }
  if (!MakeFolders(target))
    return Fail(failure, "Cannot make the folder of " + path, GetLastError());
  RemoveLeftovers(target);
  const std::wstring process = std::to_wstring(GetCurrentProcessId());
  std::wstring name = target + kUnfinished + process;
  const DWORD kept =
      exists ? attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE)
             : 0;
  // Open without sharing until it holds the file's name: no clean-up or start of another copy of
  // the program takes it for a leftover meanwhile.
  Watch("CreateFileW");
  FileHandle file(CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                              (kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_WRITE_THROUGH,
                              nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    return Fail(failure, "Cannot write beside " + path, GetLastError());
  }
  DWORD written = 0;
  Watch("WriteFile");
  bool done = WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                        nullptr) != FALSE &&
              written == content.size();
  if (done) {
    Watch("FlushFileBuffers");
    done = FlushFileBuffers(file.get()) != FALSE;
  }
  const std::wstring whole = target + kWhole + process;
  if (done && RenameOpenFile(file.get(), whole)) {
    name = whole;
    done = RenameOpenFile(file.get(), target);
  } else {
    done = false;
  }
  if (!done) {
    const DWORD code = GetLastError();
    file.reset();
    DeleteFileW(name.c_str());
    return Fail(failure, "Cannot write " + path, code);
  }
  Watch("CloseHandle");
  file.reset();
  return true;
}

void Win32Files::SetCallWatcher(CallWatcher watcher) {
  callWatcher = watcher;
}
