#pragma once

#include <QString>
#include <optional>

// How the form storage turns values into the text of a settings entry and back.
class IniValueRules {
 public:
  // The integer a text stands for: decimal, or hexadecimal with the prefix "$", "0x", "0X", "x"
  // or "X" after an optional sign; nullopt for anything else (an empty text included) and for a
  // value outside the 32-bit range. Hexadecimal takes up to 32 bits, as a two's complement.
  static std::optional<int> ToInteger(const QString& text);
  // Drops the leading and trailing blanks and control characters (every character whose code is
  // not above that of the blank).
  static QString Strip(const QString& text);
  // The text as it is written: stripped, and a text that begins and ends with the same quote
  // character (double or single) enclosed in one more pair of double quotes, which reading
  // removes again.
  static QString ForWriting(const QString& text);
  // The text with each CR and LF replaced by a blank. A line end inside a value would end its
  // line in the file and make whatever follows a line of its own, even a section; a one-line text
  // field shows each of them as a blank, so the file keeps what the field showed, nothing lost.
  static QString OneLine(const QString& text);
};
