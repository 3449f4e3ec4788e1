/*
 * Converts between values and settings text without keeping any state. ToInteger reads strictly,
 * refusing blanks around the number, while ForWriting builds on Strip. OneLine is separate:
 * ForWriting leaves line ends inside the text alone.
 */
#include "formstorage/IniValueRules.h"

#include <limits>

namespace {

bool IsStripped(QChar c) {
  return c.unicode() <= u' ';
}

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') {
    return u - u'0';
  }
  if (u >= u'a' && u <= u'f') {
    return u - u'a' + 10;
  }
  if (u >= u'A' && u <= u'F') {
    return u - u'A' + 10;
  }
  return -1;
}

}  // namespace

std::optional<int> IniValueRules::ToInteger(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' &&
             (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= text.size()) {
    return std::nullopt;
  }
  const int base = hex ? 16 : 10;
  // The decimal limit is 2147483648, one above the largest int, so that "-2147483648" passes;
  // without the minus it is refused after the loop.
  const long long limit =
      hex ? 0xFFFFFFFFLL : static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  long long value = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || digit >= base) {
      return std::nullopt;
    }
    value = value * base + digit;
    // Checked after each digit, so value cannot overflow however long the text is.
    if (value > limit) {
      return std::nullopt;
    }
  }
  if (hex) {
    const auto bits = static_cast<unsigned int>(value);
    const int result = static_cast<int>(bits);
    // Negated as unsigned, where wrapping is defined: "-$1" gives 0xFFFFFFFF, which is -1, and
    // "-$80000000" stays the smallest int.
    return negative ? static_cast<int>(0u - bits) : result;
  }
  if (negative) {
    return static_cast<int>(-value);
  }
  if (value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

QString IniValueRules::Strip(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsStripped(text[begin])) {
    ++begin;
  }
  while (end > begin && IsStripped(text[end - 1])) {
    --end;
  }
  return text.mid(begin, end - begin);
}

QString IniValueRules::ForWriting(const QString& text) {
  QString stripped = Strip(text);
  // Two characters at least, so a lone quote is not taken for a pair; 'a' in single quotes becomes
  // "'a'".
  if (stripped.size() >= 2 && stripped.front() == stripped.back() &&
      (stripped.front() == u'"' || stripped.front() == u'\'')) {
    return u'"' + stripped + u'"';
  }
  return stripped;
}

QString IniValueRules::OneLine(const QString& text) {
  QString line = text;
  for (QChar& c : line) {
    if (c == u'\r' || c == u'\n') {
      c = u' ';
    }
  }
  return line;
}
