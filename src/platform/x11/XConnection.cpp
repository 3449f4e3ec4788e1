#include "platform/x11/XConnection.h"

#include <xcb/res.h>
#include <xcb/sync.h>

#include <memory>

#include "platform/x11/SyncCounters.h"
#include "platform/x11/XReply.h"

namespace {
int instanceError = 0;
}

XConnection* XConnection::Instance() {
  // Opened once; a process that started without a reachable display keeps failing cleanly.
  static const std::unique_ptr<XConnection> instance = Open(&instanceError);
  return instance.get();
}

int XConnection::InstanceError() {
  return instanceError;
}

std::unique_ptr<XConnection> XConnection::Open(int* error) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (const int failed = xcb_connection_has_error(connection); failed != 0) {
    // A failed connection is an object of its own that must be released too.
    xcb_disconnect(connection);
    if (error != nullptr) *error = failed;
    return nullptr;
  }
  return std::unique_ptr<XConnection>(new XConnection(connection, screenNumber));
}

XConnection::XConnection(xcb_connection_t* connection, int screenNumber) : connection_(connection) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
    if (i == screenNumber) {
      root_ = screens.data->root;
      break;
    }
  }
  // The extension queries and the atoms travel together.
  xcb_prefetch_extension_data(connection_, &xcb_res_id);
  xcb_prefetch_extension_data(connection_, &xcb_sync_id);
  atoms_ = XAtoms::Intern(connection_);
  const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection_, &xcb_res_id);
  hasXRes_ = res != nullptr && res->present != 0;
}

std::uint32_t XConnection::ServerClock() const {
  if (!serverClock_) serverClock_ = SyncCounters::ServerClock(connection_);
  return *serverClock_;
}

XConnection::~XConnection() {
  xcb_disconnect(connection_);
}

bool XConnection::Broken() const {
  return xcb_connection_has_error(connection_) != 0;
}

void XConnection::DrainEvents(bool readSocket) const {
  const auto next = readSocket ? &xcb_poll_for_event : &xcb_poll_for_queued_event;
  while (XOwned<xcb_generic_event_t> event{next(connection_)}) {
    if (observer_ != nullptr) observer_->Note(*event);
  }
}

XEventObserver* XConnection::SetEventObserver(XEventObserver* observer) const {
  XEventObserver* previous = observer_;
  observer_ = observer;
  return previous;
}
