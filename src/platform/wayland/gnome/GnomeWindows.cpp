/*
 * Keeps a copy of the shell's window list and sends requests about its windows, all as blocking
 * calls on the session bus. Open checks that the extension's name is owned and reads a first list;
 * Refresh replaces the list, and Find and the requests work on the last one read. The shell knows
 * windows by text ids, callers by numeric handles: handles_ remembers the pairing for good, while
 * windows_ and order_ describe only the last list. Call turns a handle back into its id and D-Bus
 * errors into an Answer.
 */
#include "platform/wayland/gnome/GnomeWindows.h"

#include <gio/gio.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr char kBusName[] = "io.github.quandrel.Windows";
constexpr char kObjectPath[] = "/io/github/quandrel/Windows";
constexpr char kInterface[] = "io.github.quandrel.Windows";
constexpr char kNoSuchWindow[] = "io.github.quandrel.Windows.Error.NoSuchWindow";
constexpr char kAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";
// The shell answers from its own loop; one that does not answer in this time counts as failed.
constexpr int kTimeoutMs = 5000;

// Asks the bus itself, not the owner of the name. A failed call counts as no owner.
bool NameHasOwner(GDBusConnection* bus, const char* name) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs,
      nullptr, &error);
  if (reply == nullptr) {
    g_clear_error(&error);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

// The caller gets a reference of its own, to be given back with g_object_unref, or nullptr without
// a bus.
GDBusConnection* SessionBus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  g_clear_error(&error);
  return bus;
}

}  // namespace

std::unique_ptr<GnomeWindows> GnomeWindows::Open() {
  GDBusConnection* bus = SessionBus();
  if (bus == nullptr) return nullptr;
  if (!NameHasOwner(bus, kBusName)) {
    g_object_unref(bus);
    return nullptr;
  }
  // From here the object owns the bus reference, so a failed first Refresh gives it back through
  // the destructor.
  std::unique_ptr<GnomeWindows> windows(new GnomeWindows(bus));
  if (windows->Refresh() != Answer::kDone) return nullptr;
  return windows;
}

bool GnomeWindows::ShellRuns() {
  GDBusConnection* bus = SessionBus();
  if (bus == nullptr) return false;
  const bool runs = NameHasOwner(bus, "org.gnome.Shell");
  g_object_unref(bus);
  return runs;
}

GnomeWindows::GnomeWindows(GDBusConnection* bus) : bus_(bus) {}

GnomeWindows::~GnomeWindows() {
  g_object_unref(bus_);
}

GnomeWindows::Answer GnomeWindows::Call(const char* method, HWND window,
                                        const std::vector<int>& numbers, std::string* reply) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_TUPLE);
  // Handle 0 means a call about no window, as for List. Otherwise the id goes first and the
  // numbers follow: MoveFrame to 100,50 sends the id, 100 and 50. A handle missing from the last
  // list is answered as gone without asking the shell.
  if (window != 0) {
    const auto found = windows_.find(window);
    if (found == windows_.end()) return Answer::kGone;
    g_variant_builder_add(&arguments, "s", found->second.id.c_str());
  }
  for (const int number : numbers) g_variant_builder_add(&arguments, "i", number);
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_sync(
      bus_, kBusName, kObjectPath, kInterface, method, g_variant_builder_end(&arguments), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &error);
  if (answer == nullptr) {
    // The remote name is a new string, or null when the error did not come from the other side, as
    // on a timeout; that case ends as kFailed.
    gchar* remote = error != nullptr ? g_dbus_error_get_remote_error(error) : nullptr;
    const std::string name = remote != nullptr ? remote : "";
    g_free(remote);
    g_clear_error(&error);
    if (name == kNoSuchWindow) return Answer::kGone;
    if (name == kAccessDenied) return Answer::kRefused;
    return Answer::kFailed;
  }
  // A reply of another shape leaves the caller's string as it was, and the call still counts as
  // done.
  if (reply != nullptr && g_variant_is_of_type(answer, G_VARIANT_TYPE("(s)"))) {
    const gchar* text = nullptr;
    // The text is borrowed from the answer, so it must be copied before the answer is released.
    g_variant_get(answer, "(&s)", &text);
    *reply = text != nullptr ? text : "";
  }
  g_variant_unref(answer);
  return Answer::kDone;
}

GnomeWindows::Answer GnomeWindows::Refresh() {
  std::string text;
  const Answer answer = Call("List", 0, {}, &text);
  if (answer != Answer::kDone) return answer;
  // The byte array shares text's memory without copying it, so text must stay unchanged while it
  // is parsed.
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())));
  if (!document.isArray()) return Answer::kFailed;
  // Cleared only once a whole array has been parsed: a failed call or a bad reply leaves the
  // previous list in place. Pointers that Find gave out before end here.
  windows_.clear();
  order_.clear();
  for (const auto& value : document.array()) {
    const QJsonObject object = value.toObject();
    Window window;
    window.id = object.value(QStringLiteral("id")).toString().toStdString();
    if (window.id.empty()) continue;
    window.title = object.value(QStringLiteral("title")).toString().toStdString();
    const double pid = object.value(QStringLiteral("pid")).toDouble();
    // Checked before the cast, because converting a double out of range is undefined. Both -1 and
    // 4294967296 become 0, as does a missing pid.
    window.pid = pid > 0 && pid <= 4294967295.0 ? static_cast<std::uint32_t>(pid) : 0;
    const int x = object.value(QStringLiteral("x")).toInt();
    const int y = object.value(QStringLiteral("y")).toInt();
    window.frame = RECT{x, y, x + object.value(QStringLiteral("width")).toInt(),
                        y + object.value(QStringLiteral("height")).toInt()};
    window.minimized = object.value(QStringLiteral("minimized")).toBool();
    // A known id keeps its handle, and the counter moves only for a new one. Ids A and B get 1 and
    // 2; if B closes and C appears, C gets 3. Counting from 1 leaves 0 free to mean no window.
    auto [handle, fresh] = handles_.emplace(window.id, lastHandle_ + 1);
    if (fresh) ++lastHandle_;
    // An id listed twice keeps its first place in the order, so order_ and windows_ hold the same
    // handles.
    if (windows_.count(handle->second) != 0) continue;
    order_.push_back(handle->second);
    windows_.emplace(handle->second, std::move(window));
  }
  return Answer::kDone;
}

// The pointer is good only until the next successful Refresh.
const GnomeWindows::Window* GnomeWindows::Find(HWND window) const {
  const auto found = windows_.find(window);
  return found != windows_.end() ? &found->second : nullptr;
}

GnomeWindows::Answer GnomeWindows::Activate(HWND window) {
  return Call("Activate", window, {});
}

GnomeWindows::Answer GnomeWindows::Minimize(HWND window) {
  return Call("Minimize", window, {});
}

GnomeWindows::Answer GnomeWindows::MoveFrame(HWND window, int left, int top) {
  return Call("MoveFrame", window, {left, top});
}

// The pieces are joined at compile time, so QUANDREL_EXTENSION_UUID has to be a string literal.
std::string GnomeWindows::MissingExtension() {
  return "GNOME Shell lists its windows to Quandrel only through Quandrel's shell extension "
         "(" QUANDREL_EXTENSION_UUID
         "), which the package installs in "
         "/usr/share/gnome-shell/extensions: enable it with \"gnome-extensions "
         "enable " QUANDREL_EXTENSION_UUID
         "\", then log out and in again, since the shell loads "
         "extensions only as it starts. Without it Quandrel lists only the XWayland windows.";
}
