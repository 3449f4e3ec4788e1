#pragma once

#include <QString>
#include <memory>

#include "formstorage/ProfileEncoding.h"

class ProfileDocument;

// A settings file read once and written once, in the encoding it has (ProfileEncoding). The
// constructor reads and parses the file; reads
// answer from that text. Writes change the text in memory by the private-profile rules, and
// UpdateFile replaces the file with it in one atomic step, so that a save is all or nothing: a
// refused or interrupted save leaves the old file whole.
class TIniFile {
 public:
  // fileName as configured; a bare name lies where the profile functions keep it.
  explicit TIniFile(QString fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const QString& FileName() const { return fileName_; }

  // The key's value (blanks around it and one pair of enclosing quotes removed, at most 2047
  // characters, as the profile functions read it), or defaultValue when the key is missing.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  // The key's value as an integer, or defaultValue when the key is missing or holds no integer.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;

  // The value goes on one line: each CR and LF in it becomes a blank (IniValueRules::OneLine).
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void EraseSection(const QString& section);

  // Writes every change made since the file was read; throws EIniFileException ("Unable to write
  // to " + file name) when the write is refused, and the file then stays as it was. The file is
  // written even when nothing changed, so that a file that may not be written always refuses.
  void UpdateFile();

 private:
  QString fileName_;
  std::string path_;
  ProfileEncoding::Kind encoding_ = ProfileEncoding::Kind::Bytes;
  std::unique_ptr<ProfileDocument> text_;
};
