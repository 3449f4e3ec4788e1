#include "platform/wayland/WlConnection.h"

#include <poll.h>

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

bool WlConnection::DispatchArrived(wl_display* display) {
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  wl_display_flush(display);
  pollfd fd{wl_display_get_fd(display), POLLIN, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    if (wl_display_read_events(display) < 0) return false;
  } else {
    wl_display_cancel_read(display);
  }
  return wl_display_dispatch_pending(display) >= 0;
}

bool WlConnection::CompositorAnswers() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  const bool answers = wl_display_roundtrip(display) >= 0;
  wl_display_disconnect(display);
  return answers;
}

void WlConnection::CompositorGone() {
  std::fputs("Quandrel: the Wayland connection broke: the compositor has gone\n", stderr);
  std::fflush(nullptr);
  std::_Exit(1);
}

namespace {

QtMessageHandler& ToolkitHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

void ToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (ToolkitHandler() != nullptr) ToolkitHandler()(type, context, text);
  if (type == QtWarningMsg && text.startsWith(QLatin1String("The Wayland connection broke"))) {
    WlConnection::CompositorGone();
  }
}

}  // namespace

void WlConnection::WatchToolkitConnection() {
  if (ToolkitHandler() != nullptr) return;
  ToolkitHandler() = qInstallMessageHandler(&ToolkitMessage);
}
