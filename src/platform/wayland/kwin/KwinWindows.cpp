#include "platform/wayland/kwin/KwinWindows.h"
#include "platform/wayland/WlConnection.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "plasma-window-management-client-protocol.h"

namespace {

// Version 11 brought the first stacking order event, which no message can carry past about 1020
// windows; initial_state, which tells when a window is complete, came with 4.
constexpr std::uint32_t kManagementVersion = 10;
constexpr std::uint32_t kOldestVersion = 4;
#ifdef ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STACKING_ORDER_CHANGED_2_SINCE_VERSION
// From this version on the stacking order comes as a bare "changed", with no payload to outgrow a
// message, and windows come with their uuids, by which they are asked for: KWin 6.3 answers a
// get_window by number with the window and then, on the same object, with a placeholder that it
// unmaps at once, so that a window asked for by number is gone as soon as it is complete.
constexpr std::uint32_t kBareStackingVersion =
    ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STACKING_ORDER_CHANGED_2_SINCE_VERSION;
#endif
// Windows asked for at once. KWin answers each with its whole state, up to a few kilobytes for a
// long title, and Debian 12's libwayland drops a client whose socket is full while it sends: a
// burst for thousands of windows at once would outgrow the socket's buffer.
constexpr int kInFlight = 32;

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

std::string Text(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

struct KwinWindows::Entry {
  KwinWindows* owner = nullptr;
  HWND handle = 0;
  WlPtr<org_kde_plasma_window> proxy{nullptr, nullptr};
  Window window;
  // KWin's number for the window, asked for once a place among those in flight is free.
  std::uint32_t id = 0;
  // initial_state has come: the window is complete enough to be listed.
  bool announced = false;
  // The uuid KWin announced the window with, when the version bound has them.
  std::string told;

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
    entry.owner->Unmapped(entry.handle);
  }
  static void InitialState(void* data, org_kde_plasma_window*) {
    Entry& entry = Of(data);
    if (entry.announced) return;
    entry.announced = true;
    --entry.owner->inFlight_;
    entry.owner->RequestMore();
  }
  static void Parent(void*, org_kde_plasma_window*, org_kde_plasma_window*) {}
  static void Geometry(void* data, org_kde_plasma_window*, std::int32_t x, std::int32_t y,
                       std::uint32_t width, std::uint32_t height) {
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
#ifdef ORG_KDE_PLASMA_WINDOW_MAPPED_SINCE_VERSION
      nullptr,
#endif
  };
  // clang-format on
};

std::unique_ptr<KwinWindows> KwinWindows::Open(HWND lastHandle, Offer* offer) {
  if (offer != nullptr) *offer = Offer::kNotKwin;
  std::unique_ptr<KwinWindows> windows(new KwinWindows());
  windows->lastHandle_ = lastHandle;
  windows->display_ = WlOwn(wl_display_connect(nullptr), &wl_display_disconnect);
  if (!windows->display_) return nullptr;
  static constexpr wl_registry_listener kRegistryListener{&Global, &GlobalRemoved};
  windows->registry_ = WlOwn(wl_display_get_registry(windows->display_.get()), &DestroyRegistry);
  wl_registry_add_listener(windows->registry_.get(), &kRegistryListener, windows.get());
  if (!windows->Roundtrip()) return nullptr;
  if (!windows->manager_) {
    // KWin hides the protocol from a client its desktop files do not name, and still offers the
    // globals of its own that every client gets.
    if (offer != nullptr && windows->kwinGlobals_) *offer = Offer::kRefused;
    return nullptr;
  }
  // The windows that exist come with the next answer, what each carries with later ones, a few
  // dozen windows at a time.
  do {
    if (!windows->Roundtrip()) return nullptr;
  } while (!windows->AllAnnounced());
  if (offer != nullptr) *offer = Offer::kGranted;
  return windows;
}

KwinWindows::~KwinWindows() {
  entries_.clear();
  manager_.reset();
  registry_.reset();
  if (display_) wl_display_flush(display_.get());
}

void KwinWindows::Global(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version) {
  auto& self = *static_cast<KwinWindows*>(data);
  if (std::strncmp(interface, "org_kde_kwin_", 13) == 0 ||
      std::strncmp(interface, "org_kde_plasma_", 15) == 0) {
    self.kwinGlobals_ = true;
  }
  if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) != 0 ||
      self.manager_ || version < kOldestVersion) {
    return;
  }
  std::uint32_t bound = std::min(version, kManagementVersion);
#ifdef ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STACKING_ORDER_CHANGED_2_SINCE_VERSION
  if (version >= kBareStackingVersion) bound = kBareStackingVersion;
#endif
  auto* manager = static_cast<org_kde_plasma_window_management*>(
      wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, bound));
  self.manager_ = WlOwn(manager, &DestroyManagement);
  // The order itself is read through KWin's scripting at every rebuild.
  // clang-format off
  static constexpr org_kde_plasma_window_management_listener kListener{
      &ShowDesktopChanged, &WindowAnnounced, &StackingOrderChanged, &StackingOrderUuidChanged,
      &WindowWithUuid,
#ifdef ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STACKING_ORDER_CHANGED_2_SINCE_VERSION
      [](void*, org_kde_plasma_window_management*) {},
#endif
  };
  // clang-format on
  org_kde_plasma_window_management_add_listener(manager, &kListener, &self);
}

void KwinWindows::GlobalRemoved(void*, wl_registry*, std::uint32_t) {}

void KwinWindows::ShowDesktopChanged(void*, org_kde_plasma_window_management*, std::uint32_t) {}

void KwinWindows::WindowAnnounced(void* data, org_kde_plasma_window_management* manager,
                                  std::uint32_t id) {
  static_cast<KwinWindows*>(data)->Announce(manager, id, nullptr);
}

void KwinWindows::WindowWithUuid(void* data, org_kde_plasma_window_management* manager,
                                 std::uint32_t id, const char* uuid) {
  static_cast<KwinWindows*>(data)->Announce(manager, id, uuid);
}

void KwinWindows::Announce(org_kde_plasma_window_management* manager, std::uint32_t id,
                           const char* uuid) {
  auto entry = std::make_unique<Entry>();
  entry->owner = this;
  entry->handle = ++lastHandle_;
  entry->id = id;
  entry->told = Text(uuid);
  entry->window.uuid = entry->told;
  waiting_.push_back(entry->handle);
  entries_.emplace(entry->handle, std::move(entry));
  if (manager_.get() == manager) RequestMore();
}

void KwinWindows::RequestMore() {
  while (inFlight_ < kInFlight && !waiting_.empty()) {
    const auto found = entries_.find(waiting_.front());
    waiting_.pop_front();
    if (found == entries_.end()) continue;
    Entry& entry = *found->second;
    org_kde_plasma_window* window = nullptr;
#ifdef ORG_KDE_PLASMA_WINDOW_MANAGEMENT_GET_WINDOW_BY_UUID_SINCE_VERSION
    if (!entry.told.empty()) {
      window =
          org_kde_plasma_window_management_get_window_by_uuid(manager_.get(), entry.told.c_str());
    }
#endif
    if (window == nullptr) {
      window = org_kde_plasma_window_management_get_window(manager_.get(), entry.id);
    }
    entry.proxy = WlOwn(window, &DestroyWindow);
    org_kde_plasma_window_add_listener(entry.proxy.get(), &Entry::kListener, &entry);
    ++inFlight_;
  }
}

// Events of versions never bound (11 and 12): they never come.
void KwinWindows::StackingOrderChanged(void*, org_kde_plasma_window_management*, wl_array*) {}
void KwinWindows::StackingOrderUuidChanged(void*, org_kde_plasma_window_management*, const char*) {}

void KwinWindows::SetStacking(const std::vector<Stacked>& order) {
  // Rows by uuid, and the rows no window holds yet by process and title.
  std::unordered_map<std::string, std::size_t> byUuid;
  std::unordered_map<std::string, std::vector<std::size_t>> byName;
  const auto name = [](std::uint32_t pid, const std::string& title) {
    return std::to_string(pid) + '\n' + title;
  };
  for (std::size_t i = 0; i < order.size(); ++i) byUuid.emplace(order[i].uuid, i);
  std::vector<HWND> rowWindow(order.size(), 0);
  std::vector<Entry*> unmatched;
  for (const auto& [handle, entry] : entries_) {
    if (!entry->announced) continue;
    const auto found = entry->window.uuid.empty() ? byUuid.end() : byUuid.find(entry->window.uuid);
    if (found != byUuid.end()) {
      rowWindow[found->second] = handle;
    } else if (entry->told.empty()) {
      // A window KWin gave a uuid keeps it; one the script has not told yet waits for the next.
      unmatched.push_back(entry.get());
    }
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (rowWindow[i] == 0) byName[name(order[i].pid, order[i].title)].push_back(i);
  }
  const auto sameFrame = [](const RECT& a, const std::optional<RECT>& b) {
    return b && a.left == b->left && a.top == b->top && a.right == b->right &&
           a.bottom == b->bottom;
  };
  for (Entry* entry : unmatched) {
    auto candidates = byName.find(name(entry->window.pid, entry->window.title));
    if (candidates == byName.end()) continue;
    std::vector<std::size_t>& rows = candidates->second;
    std::size_t same = 0;
    auto pick = rows.end();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      if (!sameFrame(order[*it].frame, entry->window.frame)) continue;
      if (same++ == 0) pick = it;
    }
    // A window that shares process, title and frame with another takes a place in the order but
    // no uuid: which of the two a row is cannot be told.
    const bool sure = same == 1 || (same == 0 && rows.size() == 1);
    if (pick == rows.end()) pick = rows.begin();
    rowWindow[*pick] = entry->handle;
    entry->window.uuid = sure ? order[*pick].uuid : std::string();
    rows.erase(pick);
    if (rows.empty()) byName.erase(candidates);
  }
  stacked_.clear();
  for (const HWND handle : rowWindow) {
    if (handle != 0) stacked_.push_back(handle);
  }
}

void KwinWindows::Unmapped(HWND window) {
  // The window is gone; its object goes with its entry.
  const auto found = entries_.find(window);
  if (found == entries_.end()) return;
  const bool wasInFlight = !found->second->announced;
  entries_.erase(found);
  if (wasInFlight) {
    --inFlight_;
    RequestMore();
  }
}

bool KwinWindows::AllAnnounced() const {
  return waiting_.empty() && inFlight_ == 0;
}

bool KwinWindows::Broken() const {
  return wl_display_get_error(display_.get()) != 0;
}

int KwinWindows::FileDescriptor() const {
  return wl_display_get_fd(display_.get());
}

bool KwinWindows::Roundtrip() {
  const WlConnection::Answer answer = WlConnection::Roundtrip(display_.get(), "KWin");
  timedOut_ = answer == WlConnection::Answer::kTimedOut;
  return answer == WlConnection::Answer::kDone;
}

bool KwinWindows::DispatchArrived() {
  return WlConnection::DispatchArrived(display_.get());
}

std::vector<HWND> KwinWindows::Handles() const {
  std::vector<HWND> windows;
  windows.reserve(entries_.size());
  std::unordered_set<HWND> stacked;
  // The stacking order is bottom first; the list shows the top first.
  for (auto it = stacked_.rbegin(); it != stacked_.rend(); ++it) {
    if (OpenEntry(*it) == nullptr) continue;
    windows.push_back(*it);
    stacked.insert(*it);
  }
  // A window the last stacking order did not hold goes on top, the newest first.
  std::vector<HWND> unstacked;
  for (const auto& [handle, entry] : entries_) {
    if (entry->announced && stacked.count(handle) == 0) unstacked.push_back(handle);
  }
  std::sort(unstacked.begin(), unstacked.end(), std::greater<>());
  windows.insert(windows.begin(), unstacked.begin(), unstacked.end());
  return windows;
}

KwinWindows::Entry* KwinWindows::OpenEntry(HWND window) const {
  const auto found = entries_.find(window);
  return found != entries_.end() && found->second->announced ? found->second.get() : nullptr;
}

const KwinWindows::Window* KwinWindows::Find(HWND window) const {
  const Entry* entry = OpenEntry(window);
  return entry != nullptr ? &entry->window : nullptr;
}

bool KwinWindows::SetState(HWND window, std::uint32_t mask, std::uint32_t state) {
  Entry* entry = OpenEntry(window);
  if (entry == nullptr) return false;
  org_kde_plasma_window_set_state(entry->proxy.get(), mask, state);
  wl_display_flush(display_.get());
  return true;
}
