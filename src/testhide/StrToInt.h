#pragma once

#include <QString>
#include <cstdint>

// Turns the text of a coordinate field into an integer. Accepted: leading blanks, then either one
// optional sign and decimal digits, or an unsigned hexadecimal number after "$", "x", "X", "0x"
// or "0X"; the value must lie within the signed 32-bit range and nothing may follow the digits.
// Any other text, the empty text included, raises EConvertError.
class StrToInt {
 public:
  static std::int32_t Convert(const QString& text);
};
