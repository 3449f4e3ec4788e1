#include "WindowManagerReady.h"

#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <functional>

#include "ManagerRules.h"
#include "XClient.h"
#include "platform/x11/XReply.h"

namespace {

constexpr char kProbeTitle[] = "quandrel window manager probe";
constexpr int kRemapMs = 500;

bool PollUntil(const QDeadlineTimer& deadline, const std::function<bool()>& condition) {
  while (!condition()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QThread::msleep(5);
  }
  return true;
}

bool Announced(XClient& x) {
  const auto check = x.Values32(x.Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1);
  if (check.empty()) {
    return false;
  }
  const auto self = x.Values32(check.front(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1);
  return !self.empty() && self.front() == check.front();
}

bool Lists(XClient& x, xcb_window_t window) {
  const auto clients = x.Values32(x.Root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, 1u << 16);
  return std::find(clients.begin(), clients.end(), window) != clients.end();
}

bool Framed(XClient& x, xcb_window_t window, bool announcesFrames) {
  if (x.WmState(window) != IcccmState::Normal) {
    return false;
  }
  const XReply attributes(xcb_get_window_attributes_reply, x.Get(),
                          xcb_get_window_attributes(x.Get(), window));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
         (!announcesFrames || x.Extents(window).has_value());
}

bool PanelRoomReserved(XClient& x) {
  const auto area = x.Values32(x.Root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL, 4);
  const auto root = x.RootGeometry(x.Root());
  return area.size() == 4 && root &&
         (area[2] < static_cast<quint32>(root->width()) ||
          area[3] < static_cast<quint32>(root->height()));
}

bool AnnouncesFrames(XClient& x) {
  const xcb_atom_t extents = x.Atom("_NET_FRAME_EXTENTS");
  const auto supported = x.Values32(x.Root(), "_NET_SUPPORTED", XCB_ATOM_ATOM, 1u << 16);
  return std::find(supported.begin(), supported.end(), extents) != supported.end();
}

}  // namespace

bool WaitForWindowManager(XClient& x, int timeoutMs, QString* error) {
  const QDeadlineTimer deadline(timeoutMs);
  if (!x.Connected()) {
    *error = QStringLiteral("no connection to the display");
    return false;
  }
  if (!PollUntil(deadline, [&] { return Announced(x); })) {
    *error = QStringLiteral("the window manager did not announce itself");
    return false;
  }
  xcb_connection_t* c = x.Get();
  const xcb_window_t probe = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, x.Root(), 0, 0, 120, 80, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(std::strlen(kProbeTitle)), kProbeTitle);
  xcb_map_window(c, probe);
  const bool announcesFrames = AnnouncesFrames(x);
  // A manager may announce itself before it takes requests in (openbox does): a map that came
  // too early was carried out by the server itself, and the manager never hears of it. Mapping
  // the window anew while no manager has taken it brings the request to the manager once it is.
  QDeadlineTimer remap(kRemapMs);
  const bool framed = PollUntil(deadline, [&] {
    if (Framed(x, probe, announcesFrames)) {
      return true;
    }
    if (remap.hasExpired() && !x.WmState(probe).has_value()) {
      xcb_unmap_window(c, probe);
      xcb_map_window(c, probe);
      xcb_flush(c);
      remap.setRemainingTime(kRemapMs);
    }
    return false;
  });
  xcb_destroy_window(c, probe);
  // The manager drops a destroyed window from its lists when it sees the destruction; tests that
  // read the lists must not meet the probe there.
  const bool released = x.Sync() && PollUntil(deadline, [&] { return !Lists(x, probe); });
  if (!framed) {
    *error = QStringLiteral("the window manager did not take in a new window");
    return false;
  }
  if (!released) {
    *error = QStringLiteral("the window manager kept a destroyed window in its list");
    return false;
  }
  // Tests compare places with the work area: it must be the one the desktop keeps.
  if (ManagerRules::ReservesPanelRoom() &&
      !PollUntil(deadline, [&] { return PanelRoomReserved(x); })) {
    *error = QStringLiteral("the window manager's panel took no room of the work area");
    return false;
  }
  return true;
}
