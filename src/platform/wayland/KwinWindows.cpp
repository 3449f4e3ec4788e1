/*
 * Keeps a table of KWin's windows, filled by Wayland events on a display connection of its own.
 * Open connects, binds the management global and round-trips until the existing windows are
 * described; later events change the table while Roundtrip or DispatchArrived runs. Each announced
 * uuid becomes an Entry whose listener fills in its fields, and Handles, Find and SetState pass
 * over it until its initial_state has come. The stacking order is stored apart, as uuids, and
 * joined to the entries when Handles is called.
 */
#include "platform/wayland/KwinWindows.h"
#include "platform/wayland/WlConnection.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "plasma-window-management-client-protocol.h"

namespace {

// The newest protocol version this client speaks; window_with_uuid and get_window_by_uuid came
// with 13, which is the oldest taken.
constexpr std::uint32_t kManagementVersion = 16;
constexpr std::uint32_t kOldestVersion = 13;

void DestroyManagement(org_kde_plasma_window_management* manager) {
  // The interface has no destructor request: the proxy goes on this side only.
  org_kde_plasma_window_management_destroy(manager);
}

void DestroyWindow(org_kde_plasma_window* window) {
  org_kde_plasma_window_destroy(window);
}

void DestroyRegistry(wl_registry* registry) {
  wl_registry_destroy(registry);
}

// Building a std::string from a null pointer is undefined, so a null text becomes an empty one
// here.
std::string Text(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

// One window and the target of its proxy's events. The listener holds this object's raw address,
// so an entry lives on the heap and must not be copied or moved; the proxy is destroyed along with
// it, so no later event can reach a dead entry.
struct KwinWindows::Entry {
  KwinWindows* owner = nullptr;
  HWND handle = 0;
  WlPtr<org_kde_plasma_window> proxy{nullptr, nullptr};
  Window window;
  // initial_state has come: the window is complete enough to be listed.
  bool announced = false;

  static Entry& Of(void* data) { return *static_cast<Entry*>(data); }
  static void Title(void* data, org_kde_plasma_window*, const char* title) {
    Of(data).window.title = Text(title);
  }
  static void AppId(void* data, org_kde_plasma_window*, const char* appId) {
    Of(data).window.appId = Text(appId);
  }
  static void State(void* data, org_kde_plasma_window*, std::uint32_t flags) {
    Of(data).window.state = flags;
  }
  static void VirtualDesktop(void*, org_kde_plasma_window*, std::int32_t) {}
  static void ThemedIcon(void*, org_kde_plasma_window*, const char*) {}
  static void Unmapped(void* data, org_kde_plasma_window*) {
    Entry& entry = Of(data);
    // This erases the entry whose listener is running, so nothing after the call may touch it.
    entry.owner->Unmapped(entry.handle);
  }
  static void InitialState(void* data, org_kde_plasma_window*) { Of(data).announced = true; }
  static void Parent(void*, org_kde_plasma_window*, org_kde_plasma_window*) {}
  static void Geometry(void* data, org_kde_plasma_window*, std::int32_t x, std::int32_t y,
                       std::uint32_t width, std::uint32_t height) {
    // Position and size become edges: x 100 with width 800 gives left 100 and right 900.
    Of(data).window.frame =
        RECT{x, y, x + static_cast<std::int32_t>(width), y + static_cast<std::int32_t>(height)};
  }
  static void Icon(void*, org_kde_plasma_window*) {}
  static void Pid(void* data, org_kde_plasma_window*, std::uint32_t pid) {
    Of(data).window.pid = pid;
  }
  static void DesktopEntered(void*, org_kde_plasma_window*, const char*) {}
  static void DesktopLeft(void*, org_kde_plasma_window*, const char*) {}
  static void ApplicationMenu(void*, org_kde_plasma_window*, const char*, const char*) {}
  static void ActivityEntered(void*, org_kde_plasma_window*, const char*) {}
  static void ActivityLeft(void*, org_kde_plasma_window*, const char*) {}
  static void ResourceName(void*, org_kde_plasma_window*, const char*) {}

  // Newer protocol headers add events of versions above the one bound, which never come.
  // clang-format off
  static constexpr org_kde_plasma_window_listener kListener{
      &Title,        &AppId,          &State,       &VirtualDesktop,  &ThemedIcon,
      &Unmapped,     &InitialState,   &Parent,      &Geometry,        &Icon,
      &Pid,          &DesktopEntered, &DesktopLeft, &ApplicationMenu, &ActivityEntered,
      &ActivityLeft, &ResourceName,
#ifdef ORG_KDE_PLASMA_WINDOW_CLIENT_GEOMETRY_SINCE_VERSION
      nullptr,
#endif
  };
  // clang-format on
};

// The offer starts as kNotKwin, so a failure to connect leaves that answer; only a complete start
// sets kGranted. New handles count up from lastHandle: passing the last one of an earlier
// connection keeps old numbers from naming new windows.
std::unique_ptr<KwinWindows> KwinWindows::Open(HWND lastHandle, Offer* offer) {
  if (offer != nullptr) *offer = Offer::kNotKwin;
  std::unique_ptr<KwinWindows> windows(new KwinWindows());
  windows->lastHandle_ = lastHandle;
  windows->display_ = WlOwn(wl_display_connect(nullptr), &wl_display_disconnect);
  if (!windows->display_) return nullptr;
  static constexpr wl_registry_listener kRegistryListener{&Global, &GlobalRemoved};
  windows->registry_ = WlOwn(wl_display_get_registry(windows->display_.get()), &DestroyRegistry);
  wl_registry_add_listener(windows->registry_.get(), &kRegistryListener, windows.get());
  // The registry's globals arrive during this round trip, and Global binds the manager from inside
  // it; manager_ can only be judged afterwards.
  if (!windows->Roundtrip()) return nullptr;
  if (!windows->manager_) {
    // KWin hides the protocol from a client its desktop files do not name, and still offers the
    // globals of its own that every client gets.
    if (offer != nullptr && windows->kwinGlobals_) *offer = Offer::kRefused;
    return nullptr;
  }
  // The windows that exist come with the next answer, what each carries with the one after; a
  // window announced meanwhile needs one more.
  for (int i = 0; i < 4; ++i) {
    if (!windows->Roundtrip()) return nullptr;
    // The first pass is not tested because AllAnnounced is also true of an empty table. With no
    // windows the loop ends after the second pass; after the fourth it goes on regardless, and a
    // window still incomplete stays hidden until its initial_state.
    if (i > 0 && windows->AllAnnounced()) break;
  }
  if (offer != nullptr) *offer = Offer::kGranted;
  return windows;
}

// Proxies must go while the display is still connected, so they are released here by hand, windows
// first. The flush sends requests still queued; display_ is null when connecting failed.
KwinWindows::~KwinWindows() {
  entries_.clear();
  manager_.reset();
  registry_.reset();
  if (display_) wl_display_flush(display_.get());
}

void KwinWindows::Global(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version) {
  auto& self = *static_cast<KwinWindows*>(data);
  // 13 and 15 are the lengths of the two prefixes. A match lets Open tell a KWin that withholds
  // window management from a desktop that is not KWin.
  if (std::strncmp(interface, "org_kde_kwin_", 13) == 0 ||
      std::strncmp(interface, "org_kde_plasma_", 15) == 0) {
    self.kwinGlobals_ = true;
  }
  if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) != 0 ||
      self.manager_ || version < kOldestVersion) {
    return;
  }
  // Binds the lower of both versions: 18 offered gives 16, 14 gives 14. The listeners' null slots
  // rely on this cap, since libwayland cannot deliver an event to a null handler.
  auto* manager = static_cast<org_kde_plasma_window_management*>(
      wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface,
                       std::min(version, kManagementVersion)));
  self.manager_ = WlOwn(manager, &DestroyManagement);
  // As for the windows' listener: an event of a version above the one bound.
  // clang-format off
  static constexpr org_kde_plasma_window_management_listener kListener{
      &ShowDesktopChanged, &WindowAnnounced, &StackingOrderChanged, &StackingOrderUuidChanged,
      &WindowWithUuid,
#ifdef ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STACKING_ORDER_CHANGED_2_SINCE_VERSION
      nullptr,
#endif
  };
  // clang-format on
  org_kde_plasma_window_management_add_listener(manager, &kListener, &self);
}

void KwinWindows::GlobalRemoved(void*, wl_registry*, std::uint32_t) {}

void KwinWindows::ShowDesktopChanged(void*, org_kde_plasma_window_management*, std::uint32_t) {}

// The numeric announcements of older clients; the uuid ones name the same windows.
void KwinWindows::WindowAnnounced(void*, org_kde_plasma_window_management*, std::uint32_t) {}
void KwinWindows::StackingOrderChanged(void*, org_kde_plasma_window_management*, wl_array*) {}

void KwinWindows::StackingOrderUuidChanged(void* data, org_kde_plasma_window_management*,
                                           const char* uuids) {
  auto& self = *static_cast<KwinWindows*>(data);
  self.stacking_.clear();
  const std::string all = Text(uuids);
  std::size_t start = 0;
  // Each event replaces the whole order. In "a;b" the first pass takes 0 to 1, the second 2 to 3,
  // and start 4 ends the loop; empty pieces are skipped. Without the clamp to size, npos + 1 would
  // wrap to 0 and the loop would never end.
  while (start <= all.size()) {
    const std::size_t end = std::min(all.find(';', start), all.size());
    if (end > start) self.stacking_.push_back(all.substr(start, end - start));
    start = end + 1;
  }
}

void KwinWindows::WindowWithUuid(void* data, org_kde_plasma_window_management* manager,
                                 std::uint32_t, const char* uuid) {
  auto& self = *static_cast<KwinWindows*>(data);
  auto entry = std::make_unique<Entry>();
  entry->owner = &self;
  entry->handle = ++self.lastHandle_;
  entry->window.uuid = Text(uuid);
  entry->proxy =
      WlOwn(org_kde_plasma_window_management_get_window_by_uuid(manager, uuid), &DestroyWindow);
  // The listener must be attached before the next dispatch, or the window's first events would be
  // lost. Moving the unique_ptr into the table leaves the entry's address unchanged.
  org_kde_plasma_window_add_listener(entry->proxy.get(), &Entry::kListener, entry.get());
  self.entries_.emplace(entry->handle, std::move(entry));
}

void KwinWindows::Unmapped(HWND window) {
  // The window is gone; its object goes with its entry.
  entries_.erase(window);
}

bool KwinWindows::AllAnnounced() const {
  return std::all_of(entries_.begin(), entries_.end(),
                     [](const auto& item) { return item.second->announced; });
}

bool KwinWindows::Broken() const {
  return wl_display_get_error(display_.get()) != 0;
}

int KwinWindows::FileDescriptor() const {
  return wl_display_get_fd(display_.get());
}

// Blocks until the server has answered all requests sent so far; the listeners run inside this
// call and may add or erase entries.
bool KwinWindows::Roundtrip() {
  return wl_display_roundtrip(display_.get()) >= 0;
}

bool KwinWindows::DispatchArrived() {
  return WlConnection::DispatchArrived(display_.get());
}

// Entries a=1, b=2 and c=3 with the stacking order "a;b" give 3, 2, 1: c is not stacked yet and
// goes on top.
std::vector<HWND> KwinWindows::Handles() const {
  std::unordered_map<std::string, HWND> byUuid;
  for (const auto& [handle, entry] : entries_) {
    if (entry->announced) byUuid.emplace(entry->window.uuid, handle);
  }
  std::vector<HWND> windows;
  windows.reserve(byUuid.size());
  // The stacking order is bottom first; the list shows the top first.
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    const auto found = byUuid.find(*it);
    if (found == byUuid.end()) continue;
    windows.push_back(found->second);
    // Erasing a placed window keeps a repeated uuid from listing it twice and leaves only the
    // unstacked ones in the map.
    byUuid.erase(found);
  }
  // A window announced after the last stacking order goes on top, the newest first.
  std::vector<HWND> unstacked;
  for (const auto& item : byUuid) unstacked.push_back(item.second);
  // Handles only count up, so the larger number is the newer window.
  std::sort(unstacked.begin(), unstacked.end(), std::greater<>());
  windows.insert(windows.begin(), unstacked.begin(), unstacked.end());
  return windows;
}

KwinWindows::Entry* KwinWindows::OpenEntry(HWND window) const {
  const auto found = entries_.find(window);
  return found != entries_.end() && found->second->announced ? found->second.get() : nullptr;
}

// The pointer lasts only until the window's entry is erased, which any dispatch may do; do not
// keep it across one.
const KwinWindows::Window* KwinWindows::Find(HWND window) const {
  const Entry* entry = OpenEntry(window);
  return entry != nullptr ? &entry->window : nullptr;
}

// The mask picks the bits to change and state gives their values: mask 2 with state 0 clears that
// bit alone. True means the request was made; the stored state changes only when KWin's own event
// reports it.
bool KwinWindows::SetState(HWND window, std::uint32_t mask, std::uint32_t state) {
  Entry* entry = OpenEntry(window);
  if (entry == nullptr) return false;
  org_kde_plasma_window_set_state(entry->proxy.get(), mask, state);
  wl_display_flush(display_.get());
  return true;
}
