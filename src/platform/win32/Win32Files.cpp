#include "platform/win32/Win32Files.h"

#include <shlobj.h>
#include <windows.h>

#include <memory>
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

// Makes the folders above path that are missing.
bool MakeFolders(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos || cut == 0) return true;
  const std::wstring folder = path.substr(0, cut);
  if (folder.size() == 2 && folder[1] == L':') return true;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!MakeFolders(folder)) return false;
  return CreateDirectoryW(folder.c_str(), nullptr) != FALSE ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

// Removes the temporary files that killed saves left beside the file. One that another copy of
// the program is writing now is open without sharing, and refuses to go.
void RemoveLeftovers(const std::wstring& target) {
  const std::wstring pattern = target + L".new-*";
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::size_t cut = target.find_last_of(L"\\/");
  const std::wstring folder =
      cut == std::wstring::npos ? std::wstring() : target.substr(0, cut + 1);
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      DeleteFileW((folder + found.cFileName).c_str());
    }
  } while (FindNextFileW(search, &found) != FALSE);
  FindClose(search);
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
  FileHandle file(CreateFileW(Win32Text::Wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string content;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0;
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
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Fail(failure, path + " is read-only", ERROR_ACCESS_DENIED);
  }
  if (!MakeFolders(target))
    return Fail(failure, "Cannot make the folder of " + path, GetLastError());
  RemoveLeftovers(target);
  const std::wstring temporary = target + L".new-" + std::to_wstring(GetCurrentProcessId());
  {
    // Written through to the disk, so that the file that takes the old one's place is whole.
    FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
      return Fail(failure, "Cannot write beside " + path, GetLastError());
    }
    DWORD written = 0;
    const bool whole = WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()),
                                 &written, nullptr) != FALSE &&
                       written == content.size() && FlushFileBuffers(file.get()) != FALSE;
    if (!whole) {
      const DWORD code = GetLastError();
      file.reset();
      DeleteFileW(temporary.c_str());
      return Fail(failure, "Cannot write " + path, code);
    }
  }
  const bool replaced =
      exists ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != FALSE
             : MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  if (!replaced) {
    const DWORD code = GetLastError();
    DeleteFileW(temporary.c_str());
    return Fail(failure, "Cannot replace " + path, code);
  }
  return true;
}
