#include "platform/x11/Monitors.h"

#include <xcb/randr.h>
#include <xcb/xinerama.h>

#include "platform/x11/XConnection.h"
#include "platform/x11/XReply.h"

namespace {

// Monitors, not screens or crtcs: RandR 1.5.
constexpr std::uint32_t kRandrMajor = 1;
constexpr std::uint32_t kRandrMinor = 5;

bool Present(xcb_connection_t* c, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
  return data != nullptr && data->present != 0;
}

RECT Rect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  return RECT{x, y, x + width, y + height};
}

std::vector<RECT> RandrMonitors(xcb_connection_t* c, xcb_randr_query_version_cookie_t version,
                                xcb_randr_get_monitors_cookie_t monitors) {
  const XReply versionReply(xcb_randr_query_version_reply, c, version);
  const XReply monitorsReply(xcb_randr_get_monitors_reply, c, monitors);
  std::vector<RECT> found;
  const bool monitorsKnown =
      versionReply &&
      (versionReply->major_version > kRandrMajor ||
       (versionReply->major_version == kRandrMajor && versionReply->minor_version >= kRandrMinor));
  if (!monitorsKnown || !monitorsReply) {
    return found;
  }
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitorsReply.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    const xcb_randr_monitor_info_t& m = *it.data;
    if (m.width == 0 || m.height == 0) continue;
    const RECT rect = Rect(m.x, m.y, m.width, m.height);
    if (m.primary != 0) {
      found.insert(found.begin(), rect);
    } else {
      found.push_back(rect);
    }
  }
  return found;
}

std::vector<RECT> XineramaHeads(xcb_connection_t* c, xcb_xinerama_is_active_cookie_t active,
                                xcb_xinerama_query_screens_cookie_t screens) {
  const XReply activeReply(xcb_xinerama_is_active_reply, c, active);
  const XReply screensReply(xcb_xinerama_query_screens_reply, c, screens);
  std::vector<RECT> found;
  if (!activeReply || activeReply->state == 0 || !screensReply) {
    return found;
  }
  for (auto it = xcb_xinerama_query_screens_screen_info_iterator(screensReply.get()); it.rem > 0;
       xcb_xinerama_screen_info_next(&it)) {
    const xcb_xinerama_screen_info_t& head = *it.data;
    if (head.width == 0 || head.height == 0) continue;
    found.push_back(Rect(head.x_org, head.y_org, head.width, head.height));
  }
  return found;
}

}  // namespace

std::vector<RECT> Monitors::Read(const XConnection& x) {
  xcb_connection_t* c = x.Get();
  // Both extensions are asked for at once; their answers are kept by xcb for later calls.
  xcb_prefetch_extension_data(c, &xcb_randr_id);
  xcb_prefetch_extension_data(c, &xcb_xinerama_id);
  const bool randr = Present(c, &xcb_randr_id);
  const bool xinerama = Present(c, &xcb_xinerama_id);

  const auto rootCookie = xcb_get_geometry(c, x.Root());
  xcb_randr_query_version_cookie_t versionCookie{};
  xcb_randr_get_monitors_cookie_t monitorsCookie{};
  if (randr) {
    versionCookie = xcb_randr_query_version(c, kRandrMajor, kRandrMinor);
    monitorsCookie = xcb_randr_get_monitors(c, x.Root(), 1);
  }
  xcb_xinerama_is_active_cookie_t activeCookie{};
  xcb_xinerama_query_screens_cookie_t screensCookie{};
  if (xinerama) {
    activeCookie = xcb_xinerama_is_active(c);
    screensCookie = xcb_xinerama_query_screens(c);
  }

  const XReply root(xcb_get_geometry_reply, c, rootCookie);
  std::vector<RECT> monitors;
  if (randr) monitors = RandrMonitors(c, versionCookie, monitorsCookie);
  if (xinerama) {
    std::vector<RECT> heads = XineramaHeads(c, activeCookie, screensCookie);
    if (heads.size() > monitors.size()) monitors = std::move(heads);
  }
  if (monitors.empty() && root) {
    monitors.push_back(Rect(0, 0, root->width, root->height));
  }
  return monitors;
}
