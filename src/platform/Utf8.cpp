#include "platform/Utf8.h"

std::size_t Utf8::CutLength(std::string_view text, std::size_t maxBytes) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (text.size() <= maxBytes) return text.size();
  // text[cut] is the first byte left out; while it continues a sequence, that sequence started
  // inside the kept part and must go too. A valid sequence has at most three continuation bytes.
  const auto continues = [&text](std::size_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  std::size_t cut = maxBytes;
  for (int steps = 0; steps < 3 && cut > 0 && continues(cut); ++steps) --cut;
  if (continues(cut)) return maxBytes;  // not UTF-8: there is no sequence to keep whole
  return cut;
}

std::string Utf8::FromLatin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size() * 2);
  for (char c : latin1) Append(out, static_cast<unsigned char>(c));
  return out;
}

namespace {

// The length of the valid sequence that begins at text[i]; 0 when none does.
std::size_t ValidSequence(std::string_view text, std::size_t i) {
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The second byte's range rules out overlong forms, surrogates and code points above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string Utf8::Repaired(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  std::size_t kept = 0;  // text[kept, i) is valid and not copied yet
  while (i < text.size()) {
    const std::size_t length = ValidSequence(text, i);
    if (length > 0) {
      i += length;
      continue;
    }
    if (out.empty()) out.reserve(text.size() + 16);
    out.append(text.substr(kept, i - kept));
    Append(out, 0xFFFD);
    kept = ++i;
  }
  if (kept == 0) return std::string(text);
  out.append(text.substr(kept));
  return out;
}

void Utf8::Append(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}
