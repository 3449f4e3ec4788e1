// GIO before Qt: Qt's "signals" keyword would break GIO's headers.
#include <gio/gio.h>

#include "platform/wayland/kwin/KwinStackingReply.h"

#include <algorithm>
#include <chrono>

namespace {

std::string Text(const gchar* text) {
  return text != nullptr ? text : "";
}

}  // namespace

// A failure at either step leaves bus_ null: Name is then empty, and StackingOrder gives up before
// it calls Expect or Wait.
KwinStackingReply::KwinStackingReply() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address == nullptr) {
    g_clear_error(&error);
    return;
  }
  // The message bus flag makes GDBus say hello to the bus, which is how the connection gets the
  // unique name the script calls.
  bus_ = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  g_clear_error(&error);
  if (bus_ == nullptr) return;
  // The program does not end when the bus does.
  g_dbus_connection_set_exit_on_close(bus_, FALSE);
  filter_ = g_dbus_connection_add_filter(bus_, &Filter, this, nullptr);
}

KwinStackingReply::~KwinStackingReply() {
  if (bus_ == nullptr) return;
  g_dbus_connection_remove_filter(bus_, filter_);
  g_dbus_connection_close_sync(bus_, nullptr, nullptr);
  // Still held when an answer came that no Wait collected.
  if (call_ != nullptr) g_object_unref(call_);
  g_object_unref(bus_);
}

std::string KwinStackingReply::Name() const {
  const gchar* name = bus_ != nullptr ? g_dbus_connection_get_unique_name(bus_) : nullptr;
  return name != nullptr ? name : "";
}

// The three change under one lock, so that Filter never checks a call against the sender of one
// request and the token of another.
void KwinStackingReply::Expect(const std::string& sender, const std::string& token) {
  std::lock_guard<std::mutex> lock(mutex_);
  sender_ = sender;
  token_ = token;
  answer_.reset();
}

std::optional<QByteArray> KwinStackingReply::Wait(QDeadlineTimer deadline) {
  GDBusMessage* call = nullptr;
  std::optional<QByteArray> answer;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
    // The condition is tested before sleeping, so an answer that came before Wait is returned at
    // once, and a wake-up without an answer goes back to sleep.
    came_.wait_until(lock, until, [this] { return answer_.has_value(); });
    answer = std::move(answer_);
    // A moved-from optional still holds a value, so it has to be emptied explicitly.
    answer_.reset();
    // With no token set, Filter drops whatever answer comes after this.
    token_.clear();
    call = call_;
    call_ = nullptr;
  }
  if (call != nullptr) {
    // KWin's call gets its empty answer, so that nothing waits for it on KWin's side.
    GDBusMessage* reply = g_dbus_message_new_method_reply(call);
    g_dbus_connection_send_message(bus_, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(reply);
    g_object_unref(call);
  }
  return answer;
}

GDBusMessage* KwinStackingReply::Filter(GDBusConnection*, GDBusMessage* message, int incoming,
                                        void* data) {
  // Runs in GDBus's own thread, for every message of the connection.
  if (incoming == FALSE ||
      g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
      g_strcmp0(g_dbus_message_get_path(message), kPath) != 0 ||
      g_strcmp0(g_dbus_message_get_interface(message), kInterface) != 0 ||
      g_strcmp0(g_dbus_message_get_member(message), "Order") != 0) {
    return message;
  }
  auto& self = *static_cast<KwinStackingReply*>(data);
  GVariant* body = g_dbus_message_get_body(message);
  if (body != nullptr && g_variant_is_of_type(body, G_VARIANT_TYPE("(ss)"))) {
    const gchar* token = nullptr;
    const gchar* windows = nullptr;
    // The & forms borrow from the body instead of copying, so both strings last only as long as
    // the message does; the answer is copied out below.
    g_variant_get(body, "(&s&s)", &token, &windows);
    std::lock_guard<std::mutex> lock(self.mutex_);
    // The first matching call wins: once answer_ is set, a repeat with the same token changes
    // nothing.
    if (!self.token_.empty() && self.token_ == token &&
        self.sender_ == Text(g_dbus_message_get_sender(message)) && !self.answer_) {
      self.answer_ = QByteArray(windows);
      if (self.call_ != nullptr) g_object_unref(self.call_);
      // An extra reference, since the message itself is released below; Wait, the destructor or a
      // later answer gives it up.
      self.call_ = G_DBUS_MESSAGE(g_object_ref(message));
      self.came_.notify_all();
    }
  }
  // Taken here: no other handler of the connection sees it.
  g_object_unref(message);
  return nullptr;
}
