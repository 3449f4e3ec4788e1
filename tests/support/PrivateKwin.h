#pragma once
// A headless KWin of the test's own (kwin_wayland --virtual, with XWayland), on a session bus of
// its own, started as the test's user and gone with this object or the test. By default it
// grants its window list to every client (KWIN_WAYLAND_NO_PERMISSION_CHECKS); with checks it
// keeps its own rule, a desktop file in dataHome/applications naming the client's path. Its one
// output has the size given (1024 x 768 unless given) at the scale given.
//
// /usr/bin/kwin_wayland carries a file capability that a container may not exec: a plain copy
// runs instead, named kwin_wayland as the original is (KWin 6 refuses a copy of another name).

#include <QSize>

#include "PrivateDesktop.h"

class PrivateKwin final : public PrivateDesktop {
 public:
  explicit PrivateKwin(bool permissionChecks = false, const QString& dataHome = QString(),
                       const QSize& size = QSize(1024, 768), const QString& scale = QString());
};
