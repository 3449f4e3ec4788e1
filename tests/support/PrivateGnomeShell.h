#pragma once
// A headless GNOME Shell of the test's own (gnome-shell --headless --wayland, XWayland on
// demand), on session and system buses of its own, with HOME and every XDG directory in a
// private tree, gone with this object or the test. With extension programs, Quandrel's
// extension is installed in its data directory and enabled before the start, letting those
// programs (absolute paths) call it; without any, no extension is there.

#include <QStringList>

#include "PrivateDesktop.h"

class PrivateGnomeShell final : public PrivateDesktop {
 public:
  explicit PrivateGnomeShell(const QStringList& extensionPrograms = {});
  ~PrivateGnomeShell() override;
  // Also shows XWayland the shell's cookie, which it asks of every X client.
  void Enter() const override;

 private:
  // The cookie file XWayland's clients show; empty before mutter has written it.
  QString XCookie() const;

  QProcess systemBus_;
};
