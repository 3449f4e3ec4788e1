#include "platform/wayland/wlroots/XwaylandOwners.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Utf8.h"
#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

namespace {

// A title or class longer than this is not read whole; the protocol carries no longer one.
constexpr std::uint32_t kTextLongs = 1024;

std::string Key(std::string_view appId, std::string_view title) {
  std::string key = Utf8::Repaired(std::string(appId));
  key.push_back('\0');
  key += Utf8::Repaired(std::string(title));
  return key;
}

}  // namespace

XwaylandOwners::XwaylandOwners() = default;

XwaylandOwners::~XwaylandOwners() = default;

void XwaylandOwners::Read() {
  index_.clear();
  current_ = true;
  if (connection_ && xcb_connection_has_error(connection_.get()) != 0) connection_.reset();
  if (!connection_) {
    int screen = 0;
    connection_.reset(xcb_connect(nullptr, &screen));
    if (xcb_connection_has_error(connection_.get()) != 0) {
      connection_.reset();
      return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
    for (int i = 0; i < screen && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
      connection_.reset();
      return;
    }
    root_ = screens.data->root;
    const std::array<std::string_view, 3> names{"_NET_WM_NAME", "_NET_WM_PID", "UTF8_STRING"};
    std::array<xcb_intern_atom_cookie_t, 3> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i) {
      cookies[i] = xcb_intern_atom(connection_.get(), 0,
                                   static_cast<std::uint16_t>(names[i].size()), names[i].data());
    }
    std::array<xcb_atom_t, 3> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
      const XReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply, connection_.get(),
                                                 cookies[i]);
      atoms[i] = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    netWmName_ = atoms[0];
    netWmPid_ = atoms[1];
    utf8String_ = atoms[2];
  }
  xcb_connection_t* connection = connection_.get();
  // XWayland's windows are the root's children: the compositor frames them on its own side.
  const XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply, connection,
                                            xcb_query_tree(connection, root_));
  if (!tree) return;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  struct Asked {
    xcb_get_property_cookie_t wmClass, netName, name, pid;
  };
  std::vector<Asked> asked;
  asked.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    asked.push_back({
        XProperty::Send(connection, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kTextLongs),
        XProperty::Send(connection, children[i], netWmName_, utf8String_, kTextLongs),
        XProperty::Send(connection, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, kTextLongs),
        XProperty::Send(connection, children[i], netWmPid_, XCB_ATOM_CARDINAL, 1),
    });
  }
  for (const Asked& window : asked) {
    const XProperty wmClass(connection, window.wmClass);
    const XProperty netName(connection, window.netName);
    const XProperty name(connection, window.name);
    const XProperty pid(connection, window.pid);
    // A window without WM_CLASS has an empty app id.
    const std::string_view classes = wmClass.Bytes8().value_or(std::string_view());
    const std::optional<std::uint32_t> process = pid.First32();
    if (!process) continue;
    std::optional<std::string_view> title = netName.Bytes8();
    if (!title) title = name.Bytes8();
    // WM_CLASS holds the instance and the class, each ended by a zero.
    const std::string_view instance = classes.substr(0, classes.find('\0'));
    std::string_view className;
    if (instance.size() < classes.size()) {
      className = classes.substr(instance.size() + 1);
      className = className.substr(0, className.find('\0'));
    }
    for (const std::string_view appId : {className, instance}) {
      const auto [found, added] = index_.try_emplace(Key(appId, title.value_or("")), *process);
      // Windows of two programs that look alike tell nothing about either.
      if (!added && found->second != *process) found->second = 0;
      if (instance == className) break;
    }
  }
}

std::uint32_t XwaylandOwners::PidOf(const std::string& appId, const std::string& title) {
  if (!current_) Read();
  const auto found = index_.find(Key(appId, title));
  return found != index_.end() ? found->second : 0;
}
