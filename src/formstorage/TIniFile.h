#pragma once

#include <QString>

// A settings file seen one key at a time through the private-profile functions. Nothing is held
// open: every read and every write goes to the file.
class TIniFile {
 public:
  // fileName as configured; a bare name lies where the profile functions keep it.
  explicit TIniFile(QString fileName);

  const QString& FileName() const { return fileName_; }

  // The key's value (blanks around it and one pair of enclosing quotes removed), or defaultValue
  // when the key is missing.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  // The key's value as an integer, or defaultValue when the key is missing or holds no integer.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;

  // These throw EIniFileException ("Unable to write to " + file name) when the write is refused.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void EraseSection(const QString& section);

 private:
  [[noreturn]] void Refused() const;

  QString fileName_;
};
