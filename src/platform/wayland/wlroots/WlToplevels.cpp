#include "platform/wayland/wlroots/WlToplevels.h"
#include "platform/wayland/WlConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace {

// The newest protocol version this client speaks.
constexpr std::uint32_t kManagerVersion = 3;
// wl_seat.release, which ends the seat on the compositor's side too, came with version 5.
constexpr std::uint32_t kSeatVersion = 5;

void DestroyManager(zwlr_foreign_toplevel_manager_v1* manager) {
  // The interface has no destructor request: the proxy goes on this side only.
  zwlr_foreign_toplevel_manager_v1_destroy(manager);
}

void ReleaseSeat(wl_seat* seat) {
  if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
    wl_seat_release(seat);
  } else {
    wl_seat_destroy(seat);
  }
}

void DestroyHandle(zwlr_foreign_toplevel_handle_v1* handle) {
  zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

void DestroyRegistry(wl_registry* registry) {
  wl_registry_destroy(registry);
}

}  // namespace

struct WlToplevels::Entry {
  WlToplevels* owner = nullptr;
  HWND window = 0;
  WlPtr<zwlr_foreign_toplevel_handle_v1> handle{nullptr, nullptr};
  Toplevel current;
  Toplevel pending;
  // The first done has come: the toplevel is complete enough to be listed.
  bool announced = false;

  static Entry& Of(void* data) { return *static_cast<Entry*>(data); }
  static void Title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    Of(data).pending.title = title != nullptr ? title : "";
  }
  static void AppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    Of(data).pending.appId = appId != nullptr ? appId : "";
  }
  static void OutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void OutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void State(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    Toplevel& pending = Of(data).pending;
    pending.activated = pending.minimized = pending.maximized = false;
    const auto* values = static_cast<const std::uint32_t*>(states->data);
    const std::size_t count = states->size / sizeof(std::uint32_t);
    for (std::size_t i = 0; i < count; ++i) {
      switch (values[i]) {
        case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED:
          pending.activated = true;
          break;
        case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED:
          pending.minimized = true;
          break;
        case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED:
          pending.maximized = true;
          break;
        default:
          break;
      }
    }
  }
  static void Done(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Entry& entry = Of(data);
    entry.current = entry.pending;
    entry.announced = true;
  }
  static void Closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Entry& entry = Of(data);
    entry.owner->Closed(entry.window);
  }
  static void Parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

  static constexpr zwlr_foreign_toplevel_handle_v1_listener kListener{
      &Title, &AppId, &OutputEnter, &OutputLeave, &State, &Done, &Closed, &Parent};
};

std::unique_ptr<WlToplevels> WlToplevels::Open(HWND lastHandle) {
  std::unique_ptr<WlToplevels> toplevels(new WlToplevels());
  toplevels->lastHandle_ = lastHandle;
  toplevels->display_ = WlOwn(wl_display_connect(nullptr), &wl_display_disconnect);
  if (!toplevels->display_) {
    return nullptr;
  }
  static constexpr wl_registry_listener kRegistryListener{&Global, &GlobalRemoved};
  toplevels->registry_ =
      WlOwn(wl_display_get_registry(toplevels->display_.get()), &DestroyRegistry);
  wl_registry_add_listener(toplevels->registry_.get(), &kRegistryListener, toplevels.get());
  // The globals come with the first answer; the toplevels that exist already with the second.
  if (!toplevels->Roundtrip() || !toplevels->manager_) {
    return nullptr;
  }
  // A compositor that offers the protocol may still drop the connection as it announces the
  // toplevels (one whose title no message can carry): the connection comes back broken then, to
  // be told and opened again as one that breaks later, not taken for a desktop without the list.
  toplevels->Roundtrip();
  return toplevels;
}

WlToplevels::~WlToplevels() {
  // Handles, seat and manager go before the connection they live on.
  entries_.clear();
  seat_.reset();
  manager_.reset();
  registry_.reset();
  if (display_) wl_display_flush(display_.get());
}

void WlToplevels::Global(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version) {
  auto& self = *static_cast<WlToplevels*>(data);
  if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 &&
      !self.manager_) {
    auto* manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                         std::min(version, kManagerVersion)));
    self.manager_ = WlOwn(manager, &DestroyManager);
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kListener{&Announced, &Finished};
    zwlr_foreign_toplevel_manager_v1_add_listener(manager, &kListener, &self);
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self.seat_) {
    // The program's seat: the first the compositor offers.
    auto* seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
    self.seat_ = WlOwn(seat, &ReleaseSeat);
  }
}

void WlToplevels::GlobalRemoved(void*, wl_registry*, std::uint32_t) {}

void WlToplevels::Announced(void* data, zwlr_foreign_toplevel_manager_v1*,
                            zwlr_foreign_toplevel_handle_v1* handle) {
  auto& self = *static_cast<WlToplevels*>(data);
  auto entry = std::make_unique<Entry>();
  entry->owner = &self;
  entry->window = ++self.lastHandle_;
  entry->handle = WlOwn(handle, &DestroyHandle);
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &Entry::kListener, entry.get());
  self.entries_.emplace(entry->window, std::move(entry));
}

void WlToplevels::Finished(void* data, zwlr_foreign_toplevel_manager_v1*) {
  // The compositor has destroyed the manager; its handles stay valid until they close.
  auto& self = *static_cast<WlToplevels*>(data);
  zwlr_foreign_toplevel_manager_v1* manager = self.manager_.release();
  if (manager != nullptr) DestroyManager(manager);
}

void WlToplevels::Closed(HWND window) {
  // Erasing the entry destroys the handle, as the protocol asks after closed.
  entries_.erase(window);
}

bool WlToplevels::Broken() const {
  return wl_display_get_error(display_.get()) != 0;
}

std::optional<WlToplevels::ProtocolError> WlToplevels::EndedWith() const {
  if (wl_display_get_error(display_.get()) != EPROTO) return std::nullopt;
  const wl_interface* interface = nullptr;
  ProtocolError error;
  error.code = wl_display_get_protocol_error(display_.get(), &interface, &error.id);
  if (interface != nullptr && interface->name != nullptr) error.interface = interface->name;
  return error;
}

int WlToplevels::FileDescriptor() const {
  return wl_display_get_fd(display_.get());
}

bool WlToplevels::Roundtrip() {
  return WlConnection::Roundtrip(display_.get(), "the compositor") == WlConnection::Answer::kDone;
}

bool WlToplevels::DispatchArrived() {
  return WlConnection::DispatchArrived(display_.get());
}

std::vector<HWND> WlToplevels::Handles() const {
  std::vector<std::pair<bool, HWND>> order;
  for (const auto& [window, entry] : entries_) {
    if (entry->announced) order.emplace_back(entry->current.activated, window);
  }
  // Handles grow with each announcement, so the newest toplevel has the largest one.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a > b; });
  std::vector<HWND> windows;
  windows.reserve(order.size());
  for (const auto& item : order) windows.push_back(item.second);
  return windows;
}

WlToplevels::Entry* WlToplevels::OpenEntry(HWND window) const {
  const auto found = entries_.find(window);
  return found != entries_.end() && found->second->announced ? found->second.get() : nullptr;
}

const WlToplevels::Toplevel* WlToplevels::Find(HWND window) const {
  const Entry* entry = OpenEntry(window);
  return entry != nullptr ? &entry->current : nullptr;
}

bool WlToplevels::Activate(HWND window) {
  Entry* entry = OpenEntry(window);
  if (entry == nullptr || !seat_) return false;
  zwlr_foreign_toplevel_handle_v1_activate(entry->handle.get(), seat_.get());
  Flush();
  return true;
}

bool WlToplevels::Minimize(HWND window) {
  Entry* entry = OpenEntry(window);
  if (entry == nullptr) return false;
  zwlr_foreign_toplevel_handle_v1_set_minimized(entry->handle.get());
  Flush();
  return true;
}

void WlToplevels::Flush() {
  wl_display_flush(display_.get());
}
