#include "platform/x11/WindowGeometry.h"

#include <array>
#include <limits>

#include "platform/x11/RootMessage.h"
#include "platform/x11/SupportedHints.h"
#include "platform/x11/WmState.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XFailure.h"
#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

namespace {

constexpr std::uint32_t kNorthWestGravity = 1;
constexpr std::uint32_t kMoveResizeAll = 0xF << 8;  // x, y, width and height present
constexpr std::uint32_t kMaxWindowSize = std::numeric_limits<std::uint16_t>::max();
constexpr std::int64_t kMinCoordinate = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int16_t>::max();

}  // namespace

xcb_get_property_cookie_t WindowGeometry::SendExtents(const XConnection& x, xcb_window_t window) {
  return XProperty::Send(x.Get(), window, x.Atoms().netFrameExtents, XCB_ATOM_CARDINAL, 4);
}

std::optional<FrameExtents> WindowGeometry::ReceiveExtents(const XConnection& x,
                                                           xcb_get_property_cookie_t cookie) {
  const XProperty property(x.Get(), cookie);
  const std::span<const std::uint32_t> values = property.Values32();
  if (values.size() < 4) return std::nullopt;
  // EWMH order: left, right, top, bottom.
  return FrameExtents{static_cast<std::int32_t>(values[0]), static_cast<std::int32_t>(values[1]),
                      static_cast<std::int32_t>(values[2]), static_cast<std::int32_t>(values[3])};
}

WindowBackend::Outcome WindowGeometry::OuterRect(const XConnection& x, xcb_window_t window,
                                                 RECT& rect) {
  xcb_connection_t* c = x.Get();
  const auto positionCookie = xcb_translate_coordinates(c, window, x.Root(), 0, 0);
  const auto geometryCookie = xcb_get_geometry(c, window);
  const auto extentsCookie = SendExtents(x, window);

  const XReply position(xcb_translate_coordinates_reply, c, positionCookie);
  const XReply geometry(xcb_get_geometry_reply, c, geometryCookie);
  const FrameExtents extents = ReceiveExtents(x, extentsCookie).value_or(FrameExtents{});
  if (!position || !geometry) {
    return XFailure::Of(position.Error() != nullptr ? position.Error() : geometry.Error());
  }
  // The translated origin is inside the window's border; the outer rectangle holds the border
  // and the frame around it.
  const std::int32_t border = geometry->border_width;
  rect.left = position->dst_x - border - extents.left;
  rect.top = position->dst_y - border - extents.top;
  rect.right = position->dst_x + geometry->width + border + extents.right;
  rect.bottom = position->dst_y + geometry->height + border + extents.bottom;
  return WindowBackend::Outcome::kDone;
}

WindowBackend::Outcome WindowGeometry::MoveOuter(const XConnection& x, xcb_window_t window,
                                                 int left, int top, int width, int height) {
  xcb_connection_t* c = x.Get();
  const auto geometryCookie = xcb_get_geometry(c, window);
  const auto extentsCookie = SendExtents(x, window);
  const auto stateCookie = WmState::Send(x, window);
  const auto supportedCookie = SupportedHints::Send(x);

  const XReply geometry(xcb_get_geometry_reply, c, geometryCookie);
  const FrameExtents extents = ReceiveExtents(x, extentsCookie).value_or(FrameExtents{});
  const WmState::Result state = WmState::Receive(x, stateCookie);
  const bool wmMoves =
      SupportedHints::ReceiveHolds(x, supportedCookie, x.Atoms().netMoveResizeWindow);
  if (!geometry || state.windowGone) {
    return XFailure::Of(geometry.Error());
  }

  const std::int64_t border = geometry->border_width;
  const std::int64_t clientWidth = std::int64_t{width} - extents.left - extents.right - 2 * border;
  const std::int64_t clientHeight =
      std::int64_t{height} - extents.top - extents.bottom - 2 * border;
  const std::int64_t clientLeft = std::int64_t{left} + extents.left;
  const std::int64_t clientTop = std::int64_t{top} + extents.top;
  // X coordinates are 16-bit signed, sizes 16-bit unsigned.
  const auto outsideX = [](std::int64_t v) { return v < kMinCoordinate || v > kMaxCoordinate; };
  if (clientWidth <= 0 || clientHeight <= 0 || clientWidth > kMaxWindowSize ||
      clientHeight > kMaxWindowSize || outsideX(left) || outsideX(top) || outsideX(clientLeft) ||
      outsideX(clientTop)) {
    return WindowBackend::Outcome::kInvalid;
  }

  if (state.present && wmMoves) {
    // With NorthWest gravity named in the request, (left, top) is where the frame's top-left goes;
    // the size is the client's.
    RootMessage::Send(
        x, window, x.Atoms().netMoveResizeWindow,
        {kNorthWestGravity | kMoveResizeAll | (RootMessage::kSourcePager << 12),
         static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
         static_cast<std::uint32_t>(clientWidth), static_cast<std::uint32_t>(clientHeight)});
    xcb_flush(c);
    return WindowBackend::Outcome::kDone;
  }

  // X places a window by the outer corner of its border; the frame extents, if any, lie outside.
  const std::array<std::uint32_t, 4> values{
      static_cast<std::uint32_t>(clientLeft), static_cast<std::uint32_t>(clientTop),
      static_cast<std::uint32_t>(clientWidth), static_cast<std::uint32_t>(clientHeight)};
  xcb_configure_window(c, window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values.data());
  xcb_flush(c);
  return WindowBackend::Outcome::kDone;
}
