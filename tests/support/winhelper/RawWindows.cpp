#include "RawWindows.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/x11/XReply.h"

namespace {
constexpr std::uint32_t kPPosition = 1u << 2;
constexpr std::uint32_t kPSize = 1u << 3;
constexpr std::uint32_t kUSPosition = 1u << 0;
constexpr std::uint32_t kUSSize = 1u << 1;
constexpr std::uint32_t kPWinGravity = 1u << 9;
// _MOTIF_WM_HINTS: the functions field is valid; resize, move, maximize and close.
constexpr std::uint32_t kMwmHintsFunctions = 1u << 0;
constexpr std::uint32_t kMwmFunctionsButMinimize = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5);
}  // namespace

RawWindows::RawWindows() = default;

RawWindows::~RawWindows() = default;

bool RawWindows::Connected() const {
  return x_.Connected();
}

int RawWindows::FileDescriptor() const {
  return xcb_get_file_descriptor(x_.Get());
}

void RawWindows::DrainEvents() {
  // Errors of unchecked xcb requests arrive in the event queue with response type 0. Other events
  // are freed unread as the owning pointer goes out of scope, and a null pointer ends the loop
  // when the queue is empty.
  while (const XOwned<xcb_generic_event_t> event{xcb_poll_for_event(x_.Get())}) {
    if (event->response_type == 0) {
      Note(*reinterpret_cast<const xcb_generic_error_t*>(event.get()));
    }
  }
}

void RawWindows::Note(const xcb_generic_error_t& error) {
  // A first failure often brings others after it, as when a window could not be created and its
  // properties are then set, so the first one says the most.
  if (!firstError_.isEmpty()) return;
  firstError_ = QStringLiteral("X error %1 on request %2 (resource 0x%3)")
                    .arg(error.error_code)
                    .arg(error.major_code)
                    .arg(error.resource_id, 0, 16);
}

xcb_window_t RawWindows::Create(const RawWindowOptions& options) {
  xcb_connection_t* c = x_.Get();
  const xcb_screen_t* screen = x_.Screen();
  const xcb_window_t window = xcb_generate_id(c);
  const std::array<std::uint32_t, 3> values{screen->white_pixel, options.overrideRedirect ? 1u : 0u,
                                            XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(
      c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(options.x),
      static_cast<std::int16_t>(options.y), static_cast<std::uint16_t>(options.width),
      static_cast<std::uint16_t>(options.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
      values.data());

  // WM_SIZE_HINTS: flags, x, y, width, height, min w/h, max w/h, inc w/h, ratio limits, base w/h,
  // gravity. The position is the user's, so the window manager keeps it.
  std::array<std::uint32_t, 18> hints{};
  hints[0] = kUSPosition | kUSSize | kPPosition | kPSize | kPWinGravity;
  hints[1] = static_cast<std::uint32_t>(options.x);
  hints[2] = static_cast<std::uint32_t>(options.y);
  hints[3] = static_cast<std::uint32_t>(options.width);
  hints[4] = static_cast<std::uint32_t>(options.height);
  hints[17] = options.staticGravity ? XCB_GRAVITY_STATIC : XCB_GRAVITY_NORTH_WEST;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                      XCB_ATOM_WM_SIZE_HINTS, 32, hints.size(), hints.data());

  if (options.netWmName) SetNetWmName(window, *options.netWmName);
  if (options.wmName) SetWmName(window, *options.wmName, options.wmNameType);
  if (options.setPid) {
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x_.Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
  }
  if (!options.minimizable) {
    // flags, functions, decorations, input mode, status
    const std::array<std::uint32_t, 5> motif{kMwmHintsFunctions, kMwmFunctionsButMinimize, 0, 0, 0};
    const xcb_atom_t atom = x_.Atom("_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, motif.size(),
                        motif.data());
    const xcb_atom_t toolbar = x_.Atom("_NET_WM_WINDOW_TYPE_TOOLBAR");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x_.Atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &toolbar);
  }
  if (options.mapped) Map(window);
  return window;
}

void RawWindows::SetNetWmName(xcb_window_t window, const QByteArray& utf8) {
  xcb_change_property(x_.Get(), XCB_PROP_MODE_REPLACE, window, x_.Atom("_NET_WM_NAME"),
                      x_.Atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(utf8.size()),
                      utf8.constData());
}

void RawWindows::SetWmName(xcb_window_t window, const QByteArray& bytes, const QByteArray& type) {
  // STRING has an atom fixed by the X protocol; other type names are looked up. The bytes are sent
  // as they are, not converted to the type, so a test can pair them freely.
  const xcb_atom_t typeAtom =
      type == "STRING" ? xcb_atom_t{XCB_ATOM_STRING} : x_.Atom(type.constData());
  xcb_change_property(x_.Get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, typeAtom, 8,
                      static_cast<std::uint32_t>(bytes.size()), bytes.constData());
}

void RawWindows::Map(xcb_window_t window) {
  xcb_map_window(x_.Get(), window);
}

void RawWindows::Withdraw(xcb_window_t window) {
  // ICCCM 4.1.4: unmap, then a synthetic UnmapNotify on the root for the window manager.
  xcb_unmap_window(x_.Get(), window);
  xcb_unmap_notify_event_t notify{};
  notify.response_type = XCB_UNMAP_NOTIFY;
  notify.event = x_.Root();
  notify.window = window;
  xcb_send_event(x_.Get(), 0, x_.Root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&notify));
}

void RawWindows::Destroy(xcb_window_t window) {
  xcb_destroy_window(x_.Get(), window);
}

void RawWindows::Raise(xcb_window_t window) {
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(x_.Get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

QString RawWindows::Sync() {
  // The round trip must come before the draining: once it is answered, errors of the requests sent
  // earlier have arrived and can be read from the queue.
  const bool answered = x_.Sync();
  DrainEvents();
  if (!answered) return QStringLiteral("the X connection failed");
  // Taking the error out and clearing it reports it once, so that it is not blamed on the next
  // command as well.
  QString error = firstError_;
  firstError_.clear();
  return error;
}

void RawWindows::Activate(xcb_window_t window) {
  const bool sent = x_.RequestActive(window);
  // An error that came while the request waited for the server's time is one of this command's.
  if (const std::optional<xcb_generic_error_t> error = x_.TakeError()) Note(*error);
  // The refusal text is a last resort: an X error already noted tells more and is kept.
  if (!sent && firstError_.isEmpty()) {
    firstError_ = QStringLiteral("the activation of 0x%1 was refused").arg(window, 0, 16);
  }
}

void RawWindows::Own(xcb_window_t window, const QByteArray& selection) {
  xcb_set_selection_owner(x_.Get(), window, x_.Atom(selection.constData()), XCB_CURRENT_TIME);
}

void RawWindows::Fill(xcb_window_t window, const QByteArray& property, const QByteArray& type,
                      const QByteArray& pattern, std::size_t bytes) {
  constexpr std::size_t kPiece = 4u << 20;
  if (pattern.isEmpty()) return;
  QByteArray piece;
  while (static_cast<std::size_t>(piece.size()) < std::min(kPiece, bytes)) piece += pattern;
  piece.truncate(static_cast<qsizetype>(std::min(kPiece, bytes)));
  const xcb_atom_t name = x_.Atom(property.constData());
  const xcb_atom_t kind = x_.Atom(type.constData());
  xcb_change_property(x_.Get(), XCB_PROP_MODE_REPLACE, window, name, kind, 8, 0, nullptr);
  for (std::size_t sent = 0; sent < bytes;) {
    const std::size_t length = std::min(bytes - sent, static_cast<std::size_t>(piece.size()));
    xcb_change_property(x_.Get(), XCB_PROP_MODE_APPEND, window, name, kind, 8,
                        static_cast<std::uint32_t>(length), piece.constData());
    sent += length;
    // Answered piece by piece, so that the connection's buffer holds one at a time.
    Sync();
  }
}

void RawWindows::ForgeClientList(std::uint32_t count) {
  // Written in pieces of 4 MiB: one request may not be longer than the server takes (16 MiB with
  // BIG-REQUESTS), and a list past the readers' cap is longer than that.
  constexpr std::uint32_t kPiece = 1u << 20;
  std::vector<std::uint32_t> ids(std::min(count, kPiece));
  xcb_change_property(x_.Get(), XCB_PROP_MODE_REPLACE, x_.Root(), x_.Atom("_NET_CLIENT_LIST"),
                      XCB_ATOM_WINDOW, 32, 0, nullptr);
  for (std::uint32_t sent = 0; sent < count;) {
    const std::uint32_t length = std::min(count - sent, kPiece);
    // Ids of a client that never connected: above every id the server has handed out here.
    for (std::uint32_t i = 0; i < length; ++i) ids[i] = 0x1FE00000u + sent + i;
    xcb_change_property(x_.Get(), XCB_PROP_MODE_APPEND, x_.Root(), x_.Atom("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, length, ids.data());
    sent += length;
    Sync();
  }
}

// The mode belongs to the connection, not to a window, so it covers windows created after this
// call too.
void RawWindows::RetainWindows() {
  xcb_set_close_down_mode(x_.Get(), XCB_CLOSE_DOWN_RETAIN_PERMANENT);
}
