#include "platform/x11/SupportedHints.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/x11/XConnection.h"
#include "platform/x11/XProperty.h"

namespace {
// Longer than any list a window manager announces.
constexpr std::uint32_t kSupportedLongs = 4096;
}  // namespace

xcb_get_property_cookie_t SupportedHints::Send(const XConnection& x) {
  return XProperty::Send(x.Get(), x.Root(), x.Atoms().netSupported, XCB_ATOM_ATOM, kSupportedLongs);
}

bool SupportedHints::ReceiveHolds(const XConnection& x, xcb_get_property_cookie_t cookie,
                                  xcb_atom_t hint) {
  const XProperty property(x.Get(), cookie);
  const std::span<const std::uint32_t> hints = property.Values32();
  return std::find(hints.begin(), hints.end(), hint) != hints.end();
}
