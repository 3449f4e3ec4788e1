#include "platform/x11/EnumPrefetch.h"

#include <algorithm>
#include <utility>

#include "platform/x11/ProcessIdReader.h"
#include "platform/x11/TopLevelCache.h"
#include "platform/x11/XConnection.h"

namespace {
thread_local const EnumPrefetch* activePrefetch = nullptr;
}

EnumPrefetch::EnumPrefetch(const XConnection& x, DestroyWatch& watch, TopLevelCache& kept,
                           const std::vector<xcb_window_t>& windows)
    : watch_(&watch) {
  // What the listing's round trips brought in went before its replies: no news about these
  // windows, and no need to read the socket for it.
  x.DrainEvents(false);
  watch_->Watch(windows);

  // Round one: _NET_WM_NAME (its read also tells whether the window still exists), and the
  // server's idea of every client's process, in one query for all windows. A window with a kept
  // title is asked nothing here: the watch tells whether it still exists.
  const bool xres = x.HasXRes();
  xcb_res_query_client_ids_cookie_t clientIds{};
  if (xres) clientIds = ProcessIdReader::SendAllClients(x);
  std::vector<Facts> facts(windows.size());
  // Per window: its title was kept, or the title read now can be kept.
  enum class Title : std::uint8_t { kRead, kKept, kKeep };
  std::vector<Title> titleKind(windows.size(), Title::kRead);
  std::vector<xcb_get_property_cookie_t> netNames(windows.size());
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (const TitleReader::Title* title = kept.KeptTitle(windows[i])) {
      facts[i].title = *title;
      titleKind[i] = Title::kKept;
      continue;
    }
    if (kept.HearsTitle(windows[i])) titleKind[i] = Title::kKeep;
    netNames[i] = TitleReader::SendNetWmName(x, windows[i], TitleReader::kUsualLongs);
  }
  const ProcessIdReader::ClientPids pids =
      xres ? ProcessIdReader::ReceiveAllClients(x, clientIds) : ProcessIdReader::ClientPids{};

  // Round two, only for what round one left open: WM_NAME where _NET_WM_NAME is unset, and
  // _NET_WM_PID where the server could not tell the process.
  struct Open {
    std::size_t index;
    bool needsName;
    bool needsPid;
    xcb_get_property_cookie_t wmName{};
    xcb_get_property_cookie_t netWmPid{};
  };
  std::vector<Open> open;
  std::vector<bool> gone(windows.size(), false);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    facts[i].pid = ProcessIdReader::Owner(x, pids, windows[i]);
    bool needsName = false;
    if (titleKind[i] != Title::kKept) {
      TitleReader::Property netName = TitleReader::ReceiveProperty(x, netNames[i]);
      if (netName.windowGone) {
        gone[i] = true;
        continue;
      }
      needsName = !TitleReader::HasTitle(netName);
      if (!needsName) facts[i].title = TitleReader::FromNetWmName(std::move(netName));
    }
    const bool needsPid = facts[i].pid == 0;
    if (!needsName && !needsPid) continue;
    Open item{i, needsName, needsPid};
    if (needsName) item.wmName = TitleReader::SendWmName(x, windows[i], TitleReader::kUsualLongs);
    if (needsPid) item.netWmPid = ProcessIdReader::SendNetWmPid(x, windows[i]);
    open.push_back(item);
  }
  for (const Open& item : open) {
    if (item.needsName) {
      const TitleReader::Property wmName = TitleReader::ReceiveProperty(x, item.wmName);
      facts[item.index].title = TitleReader::FromWmName(x, wmName);
      if (wmName.windowGone) gone[item.index] = true;
    }
    if (item.needsPid) {
      const ProcessIdReader::Result pid = ProcessIdReader::ReceiveNetWmPid(x, item.netWmPid);
      facts[item.index].pid = pid.pid;
      if (pid.windowGone) gone[item.index] = true;
    }
  }

  std::vector<std::pair<xcb_window_t, TitleReader::Title>> keep;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (titleKind[i] == Title::kKeep && !gone[i]) keep.emplace_back(windows[i], facts[i].title);
  }
  kept.KeepTitles(std::move(keep));

  windows_.reserve(windows.size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (gone[i]) continue;
    windows_.push_back(windows[i]);
    if (count != i) facts[count] = std::move(facts[i]);
    ++count;
  }
  facts.resize(count);
  facts_ = std::move(facts);
  index_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    index_.emplace_back(windows_[i], static_cast<std::uint32_t>(i));
  }
  // A window listed twice answers with its first listing's facts.
  std::sort(index_.begin(), index_.end());
  repeated_.assign(count, false);
  for (std::size_t k = 1; k < index_.size(); ++k) {
    if (index_[k].first == index_[k - 1].first) repeated_[index_[k].second] = true;
  }
}

std::uint32_t EnumPrefetch::Position(xcb_window_t window) const {
  // A row asks whether its window exists, its title and its owner, and the rows come in the
  // listing's order: the window is the last one asked about, or the one after it.
  if (window == lastWindow_) return lastPosition_;
  std::uint32_t position = kNotFound;
  if (next_ < windows_.size() && windows_[next_] == window && !repeated_[next_]) {
    position = next_;
  } else {
    const auto found = std::lower_bound(index_.begin(), index_.end(),
                                        std::pair<xcb_window_t, std::uint32_t>(window, 0));
    if (found != index_.end() && found->first == window) position = found->second;
  }
  lastWindow_ = window;
  lastPosition_ = position;
  if (position != kNotFound) next_ = position + 1;
  return position;
}

const EnumPrefetch::Facts* EnumPrefetch::Find(xcb_window_t window) const {
  const std::uint32_t position = Position(window);
  // IsWindow has read the connection just before, in the callbacks that check first.
  if (position == kNotFound || watch_->Destroyed(window, false)) return nullptr;
  return &facts_[position];
}

bool EnumPrefetch::Destroyed(xcb_window_t window) const {
  const bool readSocket = !settled_;
  settled_ = true;
  return watch_->Destroyed(window, readSocket);
}

const EnumPrefetch* EnumPrefetch::Active() {
  return activePrefetch;
}

EnumPrefetch::Scope::Scope(const EnumPrefetch& prefetch) : previous_(activePrefetch) {
  activePrefetch = &prefetch;
}

EnumPrefetch::Scope::~Scope() {
  activePrefetch = previous_;
}
