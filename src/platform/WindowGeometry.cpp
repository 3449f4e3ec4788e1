#include "platform/WindowGeometry.h"

#include <array>
#include <cstring>
#include <limits>

#include "platform/LastError.h"
#include "platform/RootMessage.h"
#include "platform/WmState.h"
#include "platform/XConnection.h"
#include "platform/XReply.h"

namespace {

// Records the error of a failed read as the last error; a reply missing without an error means
// the connection itself has failed, which leaves no window to speak of.
void RecordFailure(xcb_generic_error_t* error) {
  if (error != nullptr) {
    LastError::SetFromX(*error);
  } else {
    LastError::Set(ERROR_INVALID_WINDOW_HANDLE);
  }
}

constexpr std::uint32_t kSupportedLongs = 4096;
constexpr std::uint32_t kNorthWestGravity = 1;
// In the message's first value the gravity fills the low byte, these flags bits 8 to 11 and the
// source the bits from 12: 1 | 0xF00 is 0xF01 before the source is added.
constexpr std::uint32_t kMoveResizeAll = 0xF << 8;  // x, y, width and height present
constexpr std::uint32_t kMaxWindowSize = std::numeric_limits<std::uint16_t>::max();
constexpr std::int64_t kMinCoordinate = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int16_t>::max();

}  // namespace

xcb_get_property_cookie_t WindowGeometry::SendExtents(const XConnection& x, xcb_window_t window) {
  return xcb_get_property(x.Get(), 0, window, x.Atoms().netFrameExtents, XCB_ATOM_CARDINAL, 0, 4);
}

WindowGeometry::Extents WindowGeometry::ReceiveExtents(const XConnection& x,
                                                       xcb_get_property_cookie_t cookie) {
  Extents extents;
  XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.Get(), cookie, nullptr));
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 16) {
    std::array<std::uint32_t, 4> values{};
    std::memcpy(values.data(), xcb_get_property_value(reply.get()), sizeof values);
    // EWMH order: left, right, top, bottom.
    extents.left = static_cast<std::int32_t>(values[0]);
    extents.right = static_cast<std::int32_t>(values[1]);
    extents.top = static_cast<std::int32_t>(values[2]);
    extents.bottom = static_cast<std::int32_t>(values[3]);
  }
  return extents;
}

bool WindowGeometry::WindowManagerSupports(const XConnection& x,
                                           xcb_get_property_cookie_t supported, xcb_atom_t atom) {
  XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.Get(), supported, nullptr));
  if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == atom) return true;
  }
  return false;
}

bool WindowGeometry::OuterRect(const XConnection& x, xcb_window_t window, RECT& rect) {
  xcb_connection_t* c = x.Get();
  const auto positionCookie = xcb_translate_coordinates(c, window, x.Root(), 0, 0);
  const auto geometryCookie = xcb_get_geometry(c, window);
  const auto extentsCookie = SendExtents(x, window);

  xcb_generic_error_t* rawError = nullptr;
  XReply<xcb_translate_coordinates_reply_t> position(
      xcb_translate_coordinates_reply(c, positionCookie, &rawError));
  XReply<xcb_generic_error_t> positionError(rawError);
  rawError = nullptr;
  XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, &rawError));
  XReply<xcb_generic_error_t> geometryError(rawError);
  const Extents extents = ReceiveExtents(x, extentsCookie);
  if (!position || !geometry) {
    RecordFailure(positionError ? positionError.get() : geometryError.get());
    return false;
  }
  // The translated origin is inside the window's border; the outer rectangle holds the border
  // and the frame around it.
  const std::int32_t border = geometry->border_width;
  rect.left = position->dst_x - border - extents.left;
  rect.top = position->dst_y - border - extents.top;
  rect.right = position->dst_x + geometry->width + border + extents.right;
  rect.bottom = position->dst_y + geometry->height + border + extents.bottom;
  return true;
}

bool WindowGeometry::MoveOuter(const XConnection& x, xcb_window_t window, int left, int top,
                               int width, int height) {
  xcb_connection_t* c = x.Get();
  const auto geometryCookie = xcb_get_geometry(c, window);
  const auto extentsCookie = SendExtents(x, window);
  const auto stateCookie = WmState::Send(x, window);
  const auto supportedCookie =
      xcb_get_property(c, 0, x.Root(), x.Atoms().netSupported, XCB_ATOM_ATOM, 0, kSupportedLongs);

  xcb_generic_error_t* rawError = nullptr;
  XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, &rawError));
  XReply<xcb_generic_error_t> geometryError(rawError);
  const Extents extents = ReceiveExtents(x, extentsCookie);
  const WmState::Result state = WmState::Receive(x, stateCookie);
  const bool wmMoves = WindowManagerSupports(x, supportedCookie, x.Atoms().netMoveResizeWindow);
  if (!geometry || state.windowGone) {
    RecordFailure(geometryError.get());
    return false;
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
    LastError::Set(ERROR_INVALID_PARAMETER);
    return false;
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
    return true;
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
  return true;
}
