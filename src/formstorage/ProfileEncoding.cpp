/*
 * Converts a settings file's bytes to the 8-bit text the profile rules work on, and back. Detect
 * picks a Kind from the leading bytes, Decode turns the bytes into text, and Encode rebuilds the
 * file's form once the text has been edited. The caller carries the Kind from one step to the
 * next, because the decoded text no longer shows which mark the file had. Between UTF-16 and UTF-8
 * the data passes one code point at a time through the helpers below, and malformed input becomes
 * U+FFFD instead of stopping the conversion.
 */
#include "formstorage/ProfileEncoding.h"

#include <cstddef>
#include <string_view>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool BigEndian(ProfileEncoding::Kind kind) {
  return kind == ProfileEncoding::Kind::Utf16BigEndian;
}

// The caller must make sure that at + 1 is still inside bytes. The casts to unsigned char matter
// where char is signed: a byte such as 0xE9 would otherwise extend its sign into the upper half of
// the unit.
char16_t UnitAt(const std::string& bytes, std::size_t at, bool bigEndian) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const auto second = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUnit(std::string& out, char16_t unit, bool bigEndian) {
  const auto high = static_cast<char>(unit >> 8);
  const auto low = static_cast<char>(unit & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

void AppendUtf16(std::string& out, char32_t c, bool bigEndian) {
  if (c < 0x10000) {
    AppendUnit(out, static_cast<char16_t>(c), bigEndian);
  } else {
    // A code point past U+FFFF is split into two halves of ten bits. For U+1F600, v is 0xF600, so
    // the units are 0xD83D and 0xDE00.
    const char32_t v = c - 0x10000;
    AppendUnit(out, static_cast<char16_t>(0xD800 | (v >> 10)), bigEndian);
    AppendUnit(out, static_cast<char16_t>(0xDC00 | (v & 0x3FF)), bigEndian);
  }
}

// The character at text[*at] and the bytes after it; *at moves past it. A byte that begins no
// well-formed UTF-8 sequence (an overlong form, a surrogate, past U+10FFFF, cut short) is one
// U+FFFD.
char32_t NextUtf8(const std::string& text, std::size_t* at) {
  const auto lead = static_cast<unsigned char>(text[*at]);
  ++*at;
  if (lead < 0x80) {
    return lead;
  }
  int length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    c = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    c = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    c = lead & 0x07;
    least = 0x10000;
  } else {
    return kReplacement;
  }
  // Reading ahead on a copy leaves *at just behind the lead byte if the sequence fails, so the
  // bytes after it are examined again. E2 82 41 therefore gives U+FFFD for E2, U+FFFD for 82, and
  // then the letter A.
  std::size_t next = *at;
  for (int i = 0; i < length; ++i, ++next) {
    if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) {
      return kReplacement;
    }
    c = (c << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
  }
  // The bit pattern alone admits overlong forms: C0 80 has the shape of a two-byte sequence but
  // yields 0, below its least value of 0x80.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return kReplacement;
  }
  *at = next;
  return c;
}

}  // namespace

ProfileEncoding::Kind ProfileEncoding::Detect(const std::string& bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    return Kind::Utf16LittleEndian;
  }
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    return Kind::Utf16BigEndian;
  }
  // compare clamps the length to what is there, so an empty or shorter file simply compares
  // unequal.
  if (bytes.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0) {
    return Kind::Utf8Marked;
  }
  return Kind::Bytes;
}

// kind must be what Detect gave for these same bytes, since the mark is skipped by length without
// being checked again.
std::string ProfileEncoding::Decode(const std::string& bytes, Kind kind) {
  if (kind == Kind::Bytes) {
    return bytes;
  }
  if (kind == Kind::Utf8Marked) {
    return bytes.substr(kUtf8Mark.size());
  }
  const bool bigEndian = BigEndian(kind);
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 2;
  while (at + 1 < bytes.size()) {
    const char16_t unit = UnitAt(bytes, at, bigEndian);
    at += 2;
    // Only a low half that really follows is consumed. Otherwise the high half alone becomes
    // U+FFFD and the next unit gets its own turn in the loop.
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < bytes.size()) {
      const char16_t low = UnitAt(bytes, at, bigEndian);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        at += 2;
        AppendUtf8(text, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
        continue;
      }
    }
    AppendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : char32_t(unit));
  }
  if (at < bytes.size()) {
    AppendUtf8(text, kReplacement);
  }
  return text;
}

std::string ProfileEncoding::Encode(const std::string& text, Kind kind) {
  if (kind == Kind::Bytes) {
    return text;
  }
  if (kind == Kind::Utf8Marked) {
    return std::string(kUtf8Mark) + text;
  }
  const bool bigEndian = BigEndian(kind);
  std::string bytes;
  // No byte of UTF-8 text turns into more than two bytes of UTF-16, so with two more for the mark
  // this reservation is enough.
  bytes.reserve(2 * text.size() + 2);
  AppendUnit(bytes, 0xFEFF, bigEndian);
  std::size_t at = 0;
  while (at < text.size()) {
    AppendUtf16(bytes, NextUtf8(text, &at), bigEndian);
  }
  return bytes;
}
