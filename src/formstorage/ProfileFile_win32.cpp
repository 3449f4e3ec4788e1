#include "formstorage/ProfileFile.h"

#include "platform/win32/Win32Files.h"

namespace {

// A name with any of these is a path of its own: Windows takes either slash, and a drive.
constexpr const char* kPathMarks = "/\\:";
constexpr char kSeparator = '\\';

}  // namespace

std::string ProfileFile::Resolve(const std::string& fileName) {
  if (fileName.find_first_of(kPathMarks) != std::string::npos) {
    return fileName;
  }
  return ConfigDirectory() + kSeparator + fileName;
}

std::string ProfileFile::ConfigDirectory() {
  // Not the Windows folder, where a bare name would land and a user may not write: the roaming
  // application data, which follows the user from machine to machine.
  const std::string appData = Win32Files::RoamingAppData();
  return appData.empty() ? std::string("Quandrel") : appData + "\\Quandrel";
}
