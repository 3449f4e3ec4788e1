#include "testhide/StrToInt.h"

#include <limits>

#include "testhide/EConvertError.h"

namespace {

// Only ASCII digits count: a field's text is a number typed on a keyboard, and other scripts'
// digits would otherwise slip through QChar::isDigit.
int DigitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  int value = -1;
  if (u >= u'0' && u <= u'9') {
    value = u - u'0';
  } else if (base == 16 && u >= u'a' && u <= u'f') {
    value = u - u'a' + 10;
  } else if (base == 16 && u >= u'A' && u <= u'F') {
    value = u - u'A' + 10;
  }
  return value;
}

[[noreturn]] void Reject(const QString& text) {
  throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
}

}  // namespace

std::int32_t StrToInt::Convert(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text.at(i) == u' ') {
    ++i;
  }
  bool negative = false;
  int base = 10;
  if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
    negative = text.at(i) == u'-';
    ++i;
  } else if (i < n && (text.at(i) == u'$' || text.at(i) == u'x' || text.at(i) == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text.at(i) == u'0' &&
             (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
    base = 16;
    i += 2;
  }
  if (i == n) {
    Reject(text);
  }
  // The magnitude is built up in 64 bits and checked after every digit, so that a long run of
  // digits can neither wrap around nor overflow.
  const std::int64_t limit =
      negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
               : std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; i < n; ++i) {
    const int digit = DigitValue(text.at(i), base);
    if (digit < 0) {
      Reject(text);
    }
    magnitude = magnitude * base + digit;
    if (magnitude > limit) {
      Reject(text);
    }
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}
