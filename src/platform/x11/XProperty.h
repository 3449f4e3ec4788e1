#pragma once
// A window property read through the checks every reader needs, in one place: the values of the
// format the reader expects (none of another format or type), whether the window is gone, and
// whether the read reached the property's end. A request that names the type gets no values of
// another type, so the format is what remains to be checked.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/x11/XReply.h"

class XProperty {
 public:
  // The most any read asks for: 4 MiB, a client list of 2^20 windows. Any client may set a
  // property of the root or of its windows to hundreds of megabytes; none is read whole.
  static constexpr std::uint32_t kMaxLongs = 1u << 20;

  // Asks for the first `longs` 32-bit units of the property (at most kMaxLongs); type
  // XCB_ATOM_ANY takes any type.
  static xcb_get_property_cookie_t Send(xcb_connection_t* connection, xcb_window_t window,
                                        xcb_atom_t property, xcb_atom_t type, std::uint32_t longs);
  XProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie);

  // No reply: the window has gone (or the connection has).
  bool WindowGone() const { return !reply_; }
  const xcb_generic_error_t* Error() const { return reply_.Error(); }
  // XCB_ATOM_NONE when the window has no such property.
  xcb_atom_t Type() const;
  bool Complete() const;
  // The values of a 32-bit property; empty for any other. They live as long as this read.
  std::span<const std::uint32_t> Values32() const&;
  std::span<const std::uint32_t> Values32() const&& = delete;
  std::optional<std::uint32_t> First32() const;
  // The bytes of an 8-bit property; nullopt for any other. They live as long as this read.
  std::optional<std::string_view> Bytes8() const&;
  std::optional<std::string_view> Bytes8() const&& = delete;

 private:
  XReply<xcb_get_property_reply_t> reply_;
};
