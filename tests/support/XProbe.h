#pragma once
// A test-side look at the X server over its own connection: what the window manager made of a
// window (WM_STATE, frame extents, where it is) and the stacking order. Window ids are X ids.

#include <QByteArray>
#include <QRect>
#include <optional>
#include <vector>

#include "XClient.h"
#include "platform/FrameExtents.h"
#include "platform/x11/IcccmState.h"

class XProbe {
 public:
  XProbe();
  ~XProbe();
  XProbe(const XProbe&) = delete;
  XProbe& operator=(const XProbe&) = delete;

  bool Connected() const;

  bool Exists(quint32 window);
  bool Viewable(quint32 window);
  // nullopt when the window has no WM_STATE (or is gone).
  std::optional<IcccmState> WmState(quint32 window);
  // _NET_FRAME_EXTENTS; nullopt when not set.
  std::optional<::FrameExtents> FrameExtents(quint32 window);
  // The window's own area (inside its border) in root coordinates.
  std::optional<QRect> RootGeometry(quint32 window);
  // RootGeometry grown by the frame extents: what the window occupies on the screen.
  std::optional<QRect> OuterGeometry(quint32 window);
  // _NET_WM_NAME as stored.
  QByteArray NetWmName(quint32 window);

  // Children of the root, top of the stacking order first.
  std::vector<quint32> RootChildrenTopFirst();
  // The window manager's clients (_NET_CLIENT_LIST) in the server's stacking order of their
  // frames, top first.
  std::vector<quint32> ClientStackingTopFirst();
  // The first of ClientStackingTopFirst(); 0 while the manager lists no client.
  quint32 TopClient();
  std::vector<quint32> ClientList();
  // The root child that holds the window (its frame when managed, the window itself if a root
  // child); 0 when the window is gone.
  quint32 TopAncestor(quint32 window);
  quint32 ActiveWindow();
  // The window that owns the selection; 0 when none does.
  quint32 SelectionOwner(const char* selection);
  // Whether the window manager lists the hint (an atom name) in _NET_SUPPORTED.
  bool Supports(const char* hint);
  // Whether the window's _NET_WM_ALLOWED_ACTIONS list the action (an atom name); nullopt when the
  // window has no such list.
  std::optional<bool> Allows(quint32 window, const char* action);
  // The window manager has taken the window in and is done with it: WM_STATE Normal, viewable,
  // its frame announced in _NET_FRAME_EXTENTS where the manager announces frames at all, and
  // no longer held where the manager keeps a window it frames (see ManagerRules).
  bool Managed(quint32 window);
  // XClient::RequestActive.
  bool RequestActive(quint32 window);
  // Destroys every resource of the client that made the window, even one retained after its
  // process ended.
  void KillClient(quint32 window);

 private:
  std::vector<quint32> WindowList(quint32 window, const char* property);

  XClient x_;
};
