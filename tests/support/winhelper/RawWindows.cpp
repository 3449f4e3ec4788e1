#include "RawWindows.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

constexpr std::uint32_t kPPosition = 1u << 2;
constexpr std::uint32_t kPSize = 1u << 3;
constexpr std::uint32_t kUSPosition = 1u << 0;
constexpr std::uint32_t kUSSize = 1u << 1;
constexpr std::uint32_t kPWinGravity = 1u << 9;
}  // namespace

RawWindows::RawWindows() {
  int screenNumber = 0;
  connection_ = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection_)) return;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
    if (i == screenNumber) screen_ = screens.data;
  }
}

RawWindows::~RawWindows() {
  xcb_disconnect(connection_);
}

bool RawWindows::Connected() const {
  return xcb_connection_has_error(connection_) == 0 && screen_ != nullptr;
}

int RawWindows::FileDescriptor() const {
  return xcb_get_file_descriptor(connection_);
}

void RawWindows::DrainEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    if (event->response_type == 0 && firstError_.isEmpty()) {
      const auto* error = reinterpret_cast<xcb_generic_error_t*>(event);
      firstError_ = QStringLiteral("X error %1 on request %2 (resource 0x%3)")
                        .arg(error->error_code)
                        .arg(error->major_code)
                        .arg(error->resource_id, 0, 16);
    }
    std::free(event);
  }
}

xcb_atom_t RawWindows::Atom(const char* name) {
  const auto known = atoms_.constFind(name);
  if (known != atoms_.constEnd()) return *known;
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_,
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  atoms_.insert(name, atom);
  return atom;
}

xcb_window_t RawWindows::Create(const RawWindowOptions& options) {
  const xcb_window_t window = xcb_generate_id(connection_);
  const std::array<std::uint32_t, 3> values{
      screen_->white_pixel, options.overrideRedirect ? 1u : 0u, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(
      connection_, XCB_COPY_FROM_PARENT, window, screen_->root,
      static_cast<std::int16_t>(options.x), static_cast<std::int16_t>(options.y),
      static_cast<std::uint16_t>(options.width), static_cast<std::uint16_t>(options.height), 0,
      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values.data());

  // WM_SIZE_HINTS: flags, x, y, width, height, min w/h, max w/h, inc w/h, ratio limits, base w/h,
  // gravity. The position is the user's, so the window manager keeps it.
  std::array<std::uint32_t, 18> hints{};
  hints[0] = kUSPosition | kUSSize | kPPosition | kPSize | kPWinGravity;
  hints[1] = static_cast<std::uint32_t>(options.x);
  hints[2] = static_cast<std::uint32_t>(options.y);
  hints[3] = static_cast<std::uint32_t>(options.width);
  hints[4] = static_cast<std::uint32_t>(options.height);
  hints[17] = options.staticGravity ? XCB_GRAVITY_STATIC : XCB_GRAVITY_NORTH_WEST;
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                      XCB_ATOM_WM_SIZE_HINTS, 32, hints.size(), hints.data());

  if (options.netWmName) SetNetWmName(window, *options.netWmName);
  if (options.wmName) SetWmName(window, *options.wmName, options.wmNameType);
  if (options.setPid) {
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
  }
  if (options.mapped) Map(window);
  return window;
}

void RawWindows::SetNetWmName(xcb_window_t window, const QByteArray& utf8) {
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_NAME"),
                      Atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(utf8.size()),
                      utf8.constData());
}

void RawWindows::SetWmName(xcb_window_t window, const QByteArray& bytes, const QByteArray& type) {
  const xcb_atom_t typeAtom =
      type == "STRING" ? xcb_atom_t{XCB_ATOM_STRING} : Atom(type.constData());
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, typeAtom, 8,
                      static_cast<std::uint32_t>(bytes.size()), bytes.constData());
}

void RawWindows::Map(xcb_window_t window) {
  xcb_map_window(connection_, window);
}

void RawWindows::Withdraw(xcb_window_t window) {
  // ICCCM 4.1.4: unmap, then a synthetic UnmapNotify on the root for the window manager.
  xcb_unmap_window(connection_, window);
  xcb_unmap_notify_event_t notify{};
  notify.response_type = XCB_UNMAP_NOTIFY;
  notify.event = screen_->root;
  notify.window = window;
  xcb_send_event(connection_, 0, screen_->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&notify));
}

void RawWindows::Destroy(xcb_window_t window) {
  xcb_destroy_window(connection_, window);
}

void RawWindows::Raise(xcb_window_t window) {
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

QString RawWindows::Sync() {
  Reply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  DrainEvents();
  if (!reply) return QStringLiteral("the X connection failed");
  QString error = firstError_;
  firstError_.clear();
  return error;
}

void RawWindows::Own(xcb_window_t window, const QByteArray& selection) {
  xcb_set_selection_owner(connection_, window, Atom(selection.constData()), XCB_CURRENT_TIME);
}

void RawWindows::RetainWindows() {
  xcb_set_close_down_mode(connection_, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
}
