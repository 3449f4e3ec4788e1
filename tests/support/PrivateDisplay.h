#pragma once
// A virtual display of its own for one test: Xvfb (its number chosen by Xvfb itself through
// -displayfd) with the window manager that QUANDREL_WM names (openbox by default; scripts/wm
// starts it), or, with heads given, Xephyr with one Xinerama head each, shown on such an Xvfb, or
// that Xvfb alone with one RandR monitor each.
// All are started by the constructor and stopped by their process ids when the object goes. The
// display is reached through its own X connection: windows found by title, their outer
// rectangles and states read, and the window manager asked to act on them as a user's actions
// would (close box, maximize, iconify, move and resize).

#include <sys/types.h>
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "XClient.h"
#include "platform/x11/IcccmState.h"

class PrivateDisplay {
 public:
  // How a display of several heads tells them. Xephyr's Xinerama joins screens of its own, and
  // RandR, which sees the first screen only, tells one monitor: window managers that learn the
  // monitors from RandR alone see one. RandR 1.5 monitors on one Xvfb screen are seen by all.
  enum class Heads { Xinerama, Randr };
  // Whether the display gets its window manager; None is a bare X server, where no one frames,
  // iconifies or activates a window.
  enum class Manager { Started, None };

  // dotsPerInch > 0 puts "Xft.dpi" into the root's resources, as a desktop does to set the
  // toolkit's dots per inch. Heads (rectangles side by side within size) make a display of
  // several monitors, told as kind says; the window manager starts with them in place.
  explicit PrivateDisplay(QSize size, int dotsPerInch = 0, const std::vector<QRect>& heads = {},
                          Heads kind = Heads::Xinerama, Manager manager = Manager::Started);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // Whether the server and its window manager are up; Error() says what went wrong otherwise.
  bool Ready() const { return ready_; }
  const QString& Error() const { return error_; }
  // ":N"
  const QString& Name() const { return name_; }

  // Top-level client windows (those the window manager lists) whose title is exactly title.
  std::vector<quint32> ClientsTitled(const QByteArray& title);
  QByteArray Title(quint32 window);
  // nullopt when the window has no WM_STATE or is gone.
  std::optional<IcccmState> WmState(quint32 window);
  bool Maximized(quint32 window);
  // Whether the window manager has announced the window's frame (_NET_FRAME_EXTENTS).
  bool Framed(quint32 window);
  // The client's root rectangle grown by _NET_FRAME_EXTENTS.
  std::optional<QRect> OuterRect(quint32 window);
  std::optional<QRect> ClientRect(quint32 window);
  // The current desktop's work area (_NET_WORKAREA), the whole screen without one.
  QRect WorkArea();

  // Requests to the window manager, as its decorations or a pager send them.
  bool RequestClose(quint32 window);                      // _NET_CLOSE_WINDOW
  bool RequestActive(quint32 window);                     // see XClient::RequestActive
  bool Active(quint32 window);                            // see XClient::Active
  bool HoldsInputFocus(quint32 window);                   // see XClient::HoldsInputFocus
  bool RequestMaximized(quint32 window, bool maximized);  // _NET_WM_STATE
  bool RequestIconic(quint32 window);                     // WM_CHANGE_STATE
  // _NET_MOVERESIZE_WINDOW with NorthWest gravity: the frame's top-left to outer.topLeft(), the
  // client sized so that the outer size would be outer.size().
  bool RequestOuterRect(quint32 window, const QRect& outer);

  // Ends the X server at once (SIGKILL), as a crashed server or an ended session would.
  void KillServer();
  // Ends the window manager and starts a new one, as a user restarting it does: the server gives
  // every client back to the root as the old one goes, and the new one frames them anew. False,
  // with Error() set, when the new one does not take in windows.
  bool RestartManager();

  // Runs xdotool on this display; answers its exit code (-1 when it did not run).
  int Xdotool(const QStringList& arguments);

 private:
  void Start(QSize size, int dotsPerInch, const std::vector<QRect>& heads, Heads kind,
             Manager manager);
  bool StartManager();
  // Starts an X server with -displayfd and the arguments; answers its display name, empty when
  // it gave none.
  QString StartServer(std::vector<std::string> arguments, const std::string& hostDisplay,
                      pid_t* pid);

  pid_t host_ = -1;  // the Xvfb that shows Xephyr's heads
  pid_t xvfb_ = -1;  // the display's own server: Xvfb, or Xephyr for heads
  pid_t wm_ = -1;
  QString name_;
  QString error_;
  bool ready_ = false;
  std::unique_ptr<XClient> x_;
};
