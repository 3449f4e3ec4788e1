#include "formstorage/TIniFile.h"

#include <array>
#include <utility>

#include "formstorage/EIniFileException.h"
#include "formstorage/IniText.h"
#include "formstorage/ProfileFile.h"

namespace {

// The original reads through a buffer of this many characters.
constexpr DWORD kBufferSize = 2048;

}  // namespace

TIniFile::TIniFile(QString fileName) : fileName_(std::move(fileName)) {}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
  std::array<char, kBufferSize> buffer{};
  const DWORD length = GetPrivateProfileStringA(
      section.toUtf8().constData(), key.toUtf8().constData(), defaultValue.toUtf8().constData(),
      buffer.data(), kBufferSize, fileName_.toUtf8().constData());
  return QString::fromUtf8(buffer.data(), static_cast<qsizetype>(length));
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  const QString text = ReadString(section, key, QString());
  return IniText::ToInteger(text).value_or(defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  if (WritePrivateProfileStringA(section.toUtf8().constData(), key.toUtf8().constData(),
                                 value.toUtf8().constData(),
                                 fileName_.toUtf8().constData()) == FALSE) {
    Refused();
  }
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::EraseSection(const QString& section) {
  if (WritePrivateProfileStringA(section.toUtf8().constData(), nullptr, nullptr,
                                 fileName_.toUtf8().constData()) == FALSE) {
    Refused();
  }
}

void TIniFile::Refused() const {
  throw EIniFileException("Unable to write to " + fileName_.toStdString());
}
