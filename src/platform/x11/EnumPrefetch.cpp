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
    : x_(x), kept_(kept), windows_(windows), watch_(&watch) {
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
  const std::size_t count = windows.size();
  facts_.resize(count);
  states_.assign(count, State::kAsked);
  pending_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    Pending& pending = pending_[i];
    if (const TitleReader::Title* title = kept.KeptTitle(windows[i])) {
      facts_[i].title = *title;
      pending.title = TitleKind::kKept;
      continue;
    }
    if (kept.HearsTitle(windows[i])) pending.title = TitleKind::kKeep;
    pending.netWmName = TitleReader::SendNetWmName(x, windows[i], TitleReader::kUsualLongs);
  }
  xcb_flush(x.Get());
  if (xres) pids_ = ProcessIdReader::ReceiveAllClients(x, clientIds);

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

EnumPrefetch::~EnumPrefetch() {
  xcb_connection_t* c = x_.Get();
  std::vector<std::pair<xcb_window_t, TitleReader::Title>> keep;
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    const Pending& pending = pending_[i];
    if (i >= read_ && pending.title != TitleKind::kKept) {
      xcb_discard_reply(c, pending.netWmName.sequence);
    }
    if (states_[i] == State::kOpen) {
      if (pending.needsName) xcb_discard_reply(c, pending.wmName.sequence);
      if (pending.needsPid) xcb_discard_reply(c, pending.netWmPid.sequence);
    }
    if (states_[i] == State::kReady && pending.title == TitleKind::kKeep) {
      keep.emplace_back(windows_[i], std::move(facts_[i].title));
    }
  }
  kept_.KeepTitles(std::move(keep));
}

void EnumPrefetch::ReadFirst(std::size_t i) const {
  Facts& facts = facts_[i];
  Pending& pending = pending_[i];
  facts.pid = ProcessIdReader::Owner(x_, pids_, windows_[i]);
  if (pending.title != TitleKind::kKept) {
    TitleReader::Property netName = TitleReader::ReceiveProperty(x_, pending.netWmName);
    if (netName.windowGone) {
      states_[i] = State::kGone;
      return;
    }
    pending.needsName = !TitleReader::HasTitle(netName);
    if (!pending.needsName) facts.title = TitleReader::FromNetWmName(std::move(netName));
  }
  // Round two, only for what round one left open: WM_NAME where _NET_WM_NAME is unset, and
  // _NET_WM_PID where the server could not tell the process.
  pending.needsPid = facts.pid == 0;
  if (!pending.needsName && !pending.needsPid) {
    states_[i] = State::kReady;
    return;
  }
  if (pending.needsName) {
    pending.wmName = TitleReader::SendWmName(x_, windows_[i], TitleReader::kUsualLongs);
  }
  if (pending.needsPid) pending.netWmPid = ProcessIdReader::SendNetWmPid(x_, windows_[i]);
  states_[i] = State::kOpen;
}

void EnumPrefetch::ReadSecond(std::size_t i) const {
  Facts& facts = facts_[i];
  const Pending& pending = pending_[i];
  bool gone = false;
  if (pending.needsName) {
    const TitleReader::Property wmName = TitleReader::ReceiveProperty(x_, pending.wmName);
    facts.title = TitleReader::FromWmName(x_, wmName);
    gone = wmName.windowGone;
  }
  if (pending.needsPid) {
    const ProcessIdReader::Result pid = ProcessIdReader::ReceiveNetWmPid(x_, pending.netWmPid);
    facts.pid = pid.pid;
    gone = gone || pid.windowGone;
  }
  states_[i] = gone ? State::kGone : State::kReady;
}

void EnumPrefetch::Settle(std::size_t position) const {
  for (; read_ <= position; ++read_) ReadFirst(read_);
  if (states_[position] == State::kOpen) ReadSecond(position);
}

xcb_window_t EnumPrefetch::Listed(std::size_t position) const {
  Settle(position);
  return states_[position] == State::kGone ? xcb_window_t{XCB_WINDOW_NONE} : windows_[position];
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
  if (position == kNotFound) return nullptr;
  Settle(position);
  // IsWindow has read the connection just before, in the callbacks that check first.
  if (states_[position] == State::kGone || watch_->Destroyed(window, false)) return nullptr;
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
