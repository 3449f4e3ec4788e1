#include "platform/wayland/WaylandSession.h"

#include <QByteArray>
#include <QtGlobal>

#include "platform/wayland/WaylandBackend.h"
#include "platform/wayland/WlToplevels.h"

bool WaylandSession::Select() {
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
  // An explicit choice of the user's wins; one of another platform keeps X11.
  const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
  if (!asked.isEmpty() && !asked.startsWith("wayland")) return false;
  std::unique_ptr<WlToplevels> toplevels = WlToplevels::Open();
  if (!toplevels) return false;
  if (asked.isEmpty()) qputenv("QT_QPA_PLATFORM", "wayland");
  WindowBackend::Select(std::make_unique<WaylandBackend>(std::move(toplevels)));
  return true;
}
