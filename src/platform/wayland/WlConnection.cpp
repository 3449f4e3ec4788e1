/*
 * Waits on the program's Wayland connections with poll, so that a wait can end at a deadline, and
 * ends the process once the compositor is gone. Roundtrip and DispatchArrived follow libwayland's
 * reading order: a successful wl_display_prepare_read is paired with one read or one cancel.
 * CompositorAnswers tries a round trip on a throwaway connection, and the toolkit's message
 * handler leads to CompositorGone.
 */
#include "platform/wayland/WlConnection.h"

#include <poll.h>

#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

void SyncDone(void* data, wl_callback*, std::uint32_t) {
  *static_cast<bool*>(data) = true;
}

}  // namespace

WlConnection::Answer WlConnection::Roundtrip(wl_display* display, const char* who, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // Fixed once, so that neither a stream of other events nor interrupted polls lengthen the wait.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  wl_callback* callback = wl_display_sync(display);
  if (callback == nullptr) return Answer::kBroken;
  bool done = false;
  static constexpr wl_callback_listener kListener{&SyncDone};
  // The listener writes to this stack frame: from here on failures break instead of returning, so
  // that the callback is destroyed first.
  wl_callback_add_listener(callback, &kListener, &done);
  Answer answer = Answer::kDone;
  while (!done) {
    // Nonzero means events are already queued; dispatching them may set done, so the loop tests it
    // again before polling.
    if (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) {
        answer = Answer::kBroken;
        break;
      }
      continue;
    }
    // A compositor that reads nothing fills the socket: what is left goes out as it reads again.
    short events = POLLIN;
    if (wl_display_flush(display) < 0) {
      if (errno != EAGAIN) {
        wl_display_cancel_read(display);
        answer = Answer::kBroken;
        break;
      }
      events |= POLLOUT;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd fd{wl_display_get_fd(display), events, 0};
    // A negative timeout would make poll wait without end. With 0.4 ms remaining, left is 0 and
    // the wait counts as timed out.
    const int ready = left > 0 ? poll(&fd, 1, static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) {
      wl_display_cancel_read(display);
      continue;
    }
    if (ready == 0) {
      wl_display_cancel_read(display);
      answer = Answer::kTimedOut;
      break;
    }
    // Woken only by POLLOUT, there is nothing to read: the next pass flushes the rest.
    if (ready < 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      wl_display_cancel_read(display);
      if (ready < 0) {
        answer = Answer::kBroken;
        break;
      }
      continue;
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
      answer = Answer::kBroken;
      break;
    }
  }
  // Destroyed before its answer came, the callback's late event is dropped by the library.
  wl_callback_destroy(callback);
  if (answer == Answer::kTimedOut) {
    std::fprintf(stderr, "Quandrel: %s did not answer within %d s\n", who, timeoutMs / 1000);
  }
  return answer;
}

bool WlConnection::DispatchArrived(wl_display* display) {
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  wl_display_flush(display);
  pollfd fd{wl_display_get_fd(display), POLLIN, 0};
  // A hang-up is read too, so that the read reports the failure.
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
  const bool answers = Roundtrip(display, "the compositor") != Answer::kBroken;
  wl_display_disconnect(display);
  return answers;
}

void WlConnection::CompositorGone() {
  std::fputs("Quandrel: the Wayland connection broke: the compositor has gone\n", stderr);
  // _Exit flushes no streams and runs no destructors or exit handlers.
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
  // Installed twice, ToolkitMessage would become its own predecessor and call itself endlessly.
  if (ToolkitHandler() != nullptr) return;
  ToolkitHandler() = qInstallMessageHandler(&ToolkitMessage);
}
