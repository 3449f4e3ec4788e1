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
