#pragma once
// Window titles: _NET_WM_NAME (UTF-8), else WM_NAME (Latin-1 STRING, UTF8_STRING or
// COMPOUND_TEXT), always handed out as UTF-8 cut on a character boundary.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <string_view>

class XConnection;

class TitleReader {
 public:
  // What a title read yields. When the property was longer than what was asked for, utf8 holds a
  // prefix and complete is false.
  struct Title {
    std::string utf8;
    bool complete = true;
    bool windowGone = false;
  };

  // One text property as read: its bytes (a prefix when incomplete) and type.
  struct Property {
    std::string bytes;
    xcb_atom_t type = XCB_ATOM_NONE;
    bool complete = true;
    bool windowGone = false;
  };

  // Titles read this far can be cut for a 255-byte buffer.
  static constexpr std::uint32_t kUsualLongs = 64;
  // How far a title that decodes shorter than its bytes is read again: 4 KiB. Escape sequences
  // cost compound text a few bytes per switch of character set, so a real title shows whole
  // within that; a client's property of many megabytes of escapes is shown as far as they
  // decode there, never read whole at every rebuild.
  static constexpr std::uint32_t kMostLongs = 1024;

  static xcb_get_property_cookie_t SendNetWmName(const XConnection& x, xcb_window_t window,
                                                 std::uint32_t longs);
  static xcb_get_property_cookie_t SendWmName(const XConnection& x, xcb_window_t window,
                                              std::uint32_t longs);
  static Property ReceiveProperty(const XConnection& x, xcb_get_property_cookie_t cookie);
  // The title that _NET_WM_NAME gives, when it is set and not empty.
  static bool HasTitle(const Property& netWmName) { return !netWmName.bytes.empty(); }
  static Title FromNetWmName(Property&& netWmName);
  static Title FromWmName(const XConnection& x, const Property& wmName);

  // One round trip (both properties asked together): enough of the title for a buffer of
  // maxCount bytes.
  static Title Read(const XConnection& x, xcb_window_t window, int maxCount);

  // Whether `title` can answer for a buffer of maxCount bytes without asking the server again.
  static bool Sufficient(const Title& title, int maxCount);
  // Copies at most maxCount - 1 bytes, never part of a UTF-8 sequence, and a terminating zero;
  // answers the length copied.
  static int Copy(const Title& title, char* buffer, int maxCount);

  static std::string CompoundTextToUtf8(std::string_view text);
  static std::string Decode(const XConnection& x, xcb_atom_t type, std::string_view bytes);
};
