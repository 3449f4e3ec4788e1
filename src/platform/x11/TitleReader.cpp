#include "platform/x11/TitleReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Utf8.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XProperty.h"

xcb_get_property_cookie_t TitleReader::SendNetWmName(const XConnection& x, xcb_window_t window,
                                                     std::uint32_t longs) {
  return XProperty::Send(x.Get(), window, x.Atoms().netWmName, XCB_ATOM_ANY, longs);
}

xcb_get_property_cookie_t TitleReader::SendWmName(const XConnection& x, xcb_window_t window,
                                                  std::uint32_t longs) {
  return XProperty::Send(x.Get(), window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, longs);
}

TitleReader::Property TitleReader::ReceiveProperty(const XConnection& x,
                                                   xcb_get_property_cookie_t cookie) {
  const XProperty read(x.Get(), cookie);
  Property property;
  // A failed read of a title means the window has gone (or the connection has).
  property.windowGone = read.WindowGone();
  if (const std::optional<std::string_view> bytes = read.Bytes8()) {
    property.bytes.assign(*bytes);
    property.type = read.Type();
    property.complete = read.Complete();
  }
  return property;
}

TitleReader::Title TitleReader::FromNetWmName(Property&& netWmName) {
  Title title;
  title.windowGone = netWmName.windowGone;
  title.utf8 = std::move(netWmName.bytes);
  title.complete = netWmName.complete;
  return title;
}

TitleReader::Title TitleReader::FromWmName(const XConnection& x, const Property& wmName) {
  Title title;
  title.windowGone = wmName.windowGone;
  title.utf8 = Decode(x, wmName.type, wmName.bytes);
  title.complete = wmName.complete;
  return title;
}

TitleReader::Title TitleReader::Read(const XConnection& x, xcb_window_t window, int maxCount) {
  // A title cut to maxCount - 1 bytes needs one byte more to see where a character ends; Latin-1
  // only grows when converted, so the same byte count of either property is enough.
  auto longs = static_cast<std::uint32_t>(std::max(maxCount, 0) / 4 + 2);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const xcb_get_property_cookie_t netCookie = SendNetWmName(x, window, longs);
    const xcb_get_property_cookie_t wmCookie = SendWmName(x, window, longs);
    Property netWmName = ReceiveProperty(x, netCookie);
    const Property wmName = ReceiveProperty(x, wmCookie);
    if (netWmName.windowGone || wmName.windowGone) {
      Title gone;
      gone.windowGone = true;
      return gone;
    }
    Title title = HasTitle(netWmName) ? FromNetWmName(std::move(netWmName)) : FromWmName(x, wmName);
    // Only escape-laden COMPOUND_TEXT shrinks when decoded: then read it again, as far as a title
    // can reasonably take.
    if (Sufficient(title, maxCount) || attempt == 1 || longs >= kMostLongs) return title;
    longs = kMostLongs;
  }
  return {};
}

bool TitleReader::Sufficient(const Title& title, int maxCount) {
  if (title.windowGone || title.complete || maxCount <= 0) return true;
  // The prefix must reach past the cut so that the cut can see the next character's first byte,
  // or hold a NUL that ends the text before it.
  const auto maxBytes = static_cast<std::size_t>(maxCount - 1);
  return title.utf8.size() > maxBytes || title.utf8.find('\0') != std::string::npos;
}

int TitleReader::Copy(const Title& title, char* buffer, int maxCount) {
  if (buffer == nullptr || maxCount <= 0) return 0;
  const std::size_t length = Utf8::CutLength(title.utf8, static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, title.utf8.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

std::string TitleReader::CompoundTextToUtf8(std::string_view text) {
  // The common part of compound text: ASCII on the left half, the right half of Latin-1 on the
  // right half, and UTF-8 segments (ESC % G ... ESC % @). Characters of any other designated set
  // cannot be named here and become '?'.
  std::string out;
  out.reserve(text.size());
  bool leftIsAscii = true;
  bool rightIsLatin1 = true;
  bool inUtf8 = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x1B) {
      // ESC, intermediate bytes 0x20..0x2F, one final byte 0x30..0x7E.
      std::size_t end = i + 1;
      while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
             static_cast<unsigned char>(text[end]) <= 0x2F) {
        ++end;
      }
      const std::string_view sequence = text.substr(i, std::min(end + 1, text.size()) - i);
      if (sequence == "\x1B%G") {
        inUtf8 = true;
      } else if (sequence == "\x1B%@") {
        inUtf8 = false;
      } else if (sequence.size() >= 3) {
        // ESC ( F and ESC $ ( F designate the left half, ESC ) F, ESC - F and their $ forms the
        // right half; of these only ASCII and Latin-1 are known here.
        const bool multiByte = sequence[1] == '$';
        const char target = multiByte && sequence.size() >= 4 ? sequence[2] : sequence[1];
        const char final = sequence.back();
        if (target == '(' || (multiByte && sequence.size() == 3)) {
          leftIsAscii = !multiByte && final == 'B';
        } else if (target == ')' || target == '-') {
          rightIsLatin1 = !multiByte && target == '-' && final == 'A';
        }
      }
      i = end + 1;
      continue;
    }
    if (inUtf8) {
      out.push_back(static_cast<char>(c));
    } else if (c == 0x9B) {
      // CSI: a direction sequence, parameters and a final byte; it carries no text.
      ++i;
      while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x40) ++i;
    } else if (c < 0x20 || c == 0x7F) {
      if (c == '\n' || c == '\t') out.push_back(static_cast<char>(c));
    } else if (c < 0x80) {
      out.push_back(leftIsAscii ? static_cast<char>(c) : '?');
    } else if (c >= 0xA0) {
      if (rightIsLatin1) {
        Utf8::Append(out, c);
      } else {
        out.push_back('?');
      }
    }
    ++i;
  }
  return out;
}

std::string TitleReader::Decode(const XConnection& x, xcb_atom_t type, std::string_view bytes) {
  if (type == x.Atoms().utf8String) return std::string(bytes);
  if (type == x.Atoms().compoundText) return CompoundTextToUtf8(bytes);
  return Utf8::FromLatin1(bytes);  // STRING, and anything unknown read as the ICCCM default
}
