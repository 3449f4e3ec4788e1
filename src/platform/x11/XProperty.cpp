#include "platform/x11/XProperty.h"

#include <algorithm>

xcb_get_property_cookie_t XProperty::Send(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type,
                                          std::uint32_t longs) {
  return xcb_get_property(connection, 0, window, property, type, 0, std::min(longs, kMaxLongs));
}

XProperty::XProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
    : reply_(xcb_get_property_reply, connection, cookie) {}

xcb_atom_t XProperty::Type() const {
  return reply_ ? reply_->type : xcb_atom_t{XCB_ATOM_NONE};
}

bool XProperty::Complete() const {
  return reply_ && reply_->bytes_after == 0;
}

std::span<const std::uint32_t> XProperty::Values32() const& {
  if (!reply_ || reply_->format != 32) return {};
  // The value follows the reply's 32-byte header, so it is aligned for 32-bit reads.
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply_.get()));
  return {values, static_cast<std::size_t>(xcb_get_property_value_length(reply_.get()) / 4)};
}

std::optional<std::uint32_t> XProperty::First32() const {
  const std::span<const std::uint32_t> values = Values32();
  if (values.empty()) return std::nullopt;
  return values.front();
}

std::optional<std::string_view> XProperty::Bytes8() const& {
  if (!reply_ || reply_->format != 8) return std::nullopt;
  return std::string_view(static_cast<const char*>(xcb_get_property_value(reply_.get())),
                          static_cast<std::size_t>(xcb_get_property_value_length(reply_.get())));
}
