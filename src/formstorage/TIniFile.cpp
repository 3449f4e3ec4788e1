/*
 * Holds a settings file as parsed text between one read in the constructor and one replacement in
 * UpdateFile. Reads and writes both work on that text in memory, so a read sees earlier writes,
 * and changes are lost unless UpdateFile is called.
 */
#include "formstorage/TIniFile.h"

#include <cstdio>
#include <utility>

#include "formstorage/AtomicFile.h"
#include "formstorage/EIniFileException.h"
#include "formstorage/IniValueRules.h"
#include "formstorage/ProfileDocument.h"
#include "formstorage/ProfileEncoding.h"
#include "formstorage/ProfileFile.h"

namespace {

// The original reads through a buffer of this many characters, the closing NUL included.
constexpr qsizetype kMaxValueLength = 2047;

std::string Bytes(const QString& text) {
  return text.toUtf8().toStdString();
}

}  // namespace

// The path is resolved from the member, since the parameter has been moved from by then; this
// relies on fileName_ being declared before path_.
TIniFile::TIniFile(QString fileName)
    : fileName_(std::move(fileName)), path_(ProfileFile::Resolve(Bytes(fileName_))) {
  // A file that yields no content is parsed as empty text instead of failing.
  const std::string bytes = AtomicFile::Read(path_).value_or(std::string());
  encoding_ = ProfileEncoding::Detect(bytes);
  text_ = std::make_unique<ProfileDocument>(
      ProfileDocument::Parse(ProfileEncoding::Decode(bytes, encoding_)));
}

// Defined here, where ProfileDocument is complete, as the unique_ptr needs to delete it.
TIniFile::~TIniFile() = default;

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
  const std::optional<std::string> value = text_->Value(Bytes(section), Bytes(key));
  if (!value) {
    return defaultValue;
  }
  // The limit counts UTF-8 bytes: 2047 ASCII letters fit, but only 1023 whole two-byte characters.
  const QByteArray bytes = QByteArray::fromStdString(*value).left(kMaxValueLength);
  return QString::fromUtf8(bytes);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  const QString text = ReadString(section, key, QString());
  return IniValueRules::ToInteger(text).value_or(defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  // A line break left in the value would split the entry across lines of the file.
  text_->Write(Bytes(section), Bytes(key), Bytes(IniValueRules::OneLine(value)));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::EraseSection(const QString& section) {
  text_->EraseSection(Bytes(section));
}

void TIniFile::UpdateFile() {
  std::string failure;
  // Encoded as detected at reading, so a save keeps the file's encoding.
  if (!AtomicFile::Replace(path_, ProfileEncoding::Encode(text_->Serialize(), encoding_),
                           &failure)) {
    // The box names the file as configured, without a directory; where it is and what refused
    // go to standard error for the user to find.
    std::fprintf(stderr, "Quandrel: unable to write to %s: %s\n", path_.c_str(), failure.c_str());
    throw EIniFileException("Unable to write to " + fileName_.toStdString());
  }
}
