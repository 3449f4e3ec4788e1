/*
 * Watches the program through a second X connection, with a hidden window as bait and a ping as
 * probe. The constructor prepares both and notes in ready_ whether it all worked. A test polls
 * Begun, sends Ping once that is true and then polls Answered. Freeze comes last, to keep what
 * Answered said from going out of date.
 */
#include "RebuildWitness.h"

#include "XClient.h"
#include "platform/x11/XReply.h"

RebuildWitness::RebuildWitness(const QString& display)
    : x_(std::make_unique<XClient>(display.toLocal8Bit().constData())) {
  if (!x_->Connected()) return;
  xcb_connection_t* c = x_->Get();
  // The answer to a ping goes to the root, to those that select StructureNotify there.
  const std::uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  const XOwned<xcb_generic_error_t> refused(xcb_request_check(
      c, xcb_change_window_attributes_checked(c, x_->Root(), XCB_CW_EVENT_MASK, &rootMask)));
  const xcb_window_t window = xcb_generate_id(c);
  // The zero value mask leaves the window without an event selection, so a bit that Begun finds
  // there must come from another client.
  const XOwned<xcb_generic_error_t> failed(xcb_request_check(
      c, xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, x_->Root(), 0, 0, 1, 1, 0,
                                   XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr)));
  ping_ = x_->Atom("_NET_WM_PING");
  ready_ =
      !refused && !failed && ping_ != XCB_ATOM_NONE && x_->Atom("WM_PROTOCOLS") != XCB_ATOM_NONE;
  if (!failed) window_ = window;
}

RebuildWitness::~RebuildWitness() = default;

bool RebuildWitness::Begun() {
  const XReply attributes(xcb_get_window_attributes_reply, x_->Get(),
                          xcb_get_window_attributes(x_->Get(), window_));
  return attributes && (attributes->all_event_masks & XCB_EVENT_MASK_STRUCTURE_NOTIFY) != 0;
}

bool RebuildWitness::Ping(xcb_window_t program) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = program;
  message.type = x_->Atom("WM_PROTOCOLS");
  message.data.data32[0] = ping_;
  message.data.data32[1] = XCB_CURRENT_TIME;
  // The answer comes back with its window changed to the root; this field still names the program,
  // and Answered matches it with pinged_.
  message.data.data32[2] = program;
  // No event mask: the message goes to the window's own client, as a window manager's does.
  const XOwned<xcb_generic_error_t> error(xcb_request_check(
      x_->Get(), xcb_send_event_checked(x_->Get(), 0, program, XCB_EVENT_MASK_NO_EVENT,
                                        reinterpret_cast<const char*>(&message))));
  pinged_ = program;
  return !error;
}

bool RebuildWitness::Answered() {
  // The round trip brings in whatever the server sent before its reply, so reading the queue alone
  // is enough below.
  if (!x_->Sync()) return answered_;
  while (const XOwned<xcb_generic_event_t> event{xcb_poll_for_queued_event(x_->Get())}) {
    // The top bit marks an event made by SendEvent, as the answer is: 161 & 0x7F gives 33, a
    // client message.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
    if (message->window == x_->Root() && message->data.data32[0] == ping_ &&
        message->data.data32[2] == pinged_) {
      answered_ = true;
    }
  }
  return answered_;
}

bool RebuildWitness::Freeze() {
  xcb_grab_server(x_->Get());
  // The grab request may still sit in the output buffer; the round trip sends it and waits until
  // the server has handled it.
  return x_->Sync();
}
