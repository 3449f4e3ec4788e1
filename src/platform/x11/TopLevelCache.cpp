#include "platform/x11/TopLevelCache.h"

#include <algorithm>
#include <iterator>

#include "platform/x11/DestroyWatch.h"
#include "platform/x11/XConnection.h"

namespace {
constexpr std::uint32_t kFrameEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr std::uint32_t kSearchEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                        XCB_EVENT_MASK_PROPERTY_CHANGE;

bool ByKey(const auto& answer, xcb_window_t key) {
  return answer.key < key;
}

bool ByWindow(const auto& entry, xcb_window_t window) {
  return entry.window < window;
}
}  // namespace

TopLevelCache::TopLevelCache(const XConnection& x, DestroyWatch& watch) : x_(x), watch_(watch) {
  outer_ = x_.SetEventObserver(this);
  watch_.ShareSelections([this](xcb_window_t window) { return Selection(window); });
}

TopLevelCache::~TopLevelCache() {
  x_.SetEventObserver(outer_);
  watch_.ShareSelections({});
  for (const auto& [window, mask] : selected_) Send(window, XCB_EVENT_MASK_NO_EVENT);
  for (const auto& [window, mask] : added_) Send(window, XCB_EVENT_MASK_NO_EVENT);
  xcb_flush(x_.Get());
}

const TopLevelCache::Answer* TopLevelCache::Find(const std::vector<Answer>& table,
                                                 xcb_window_t key) {
  const auto found = std::lower_bound(table.begin(), table.end(), key, ByKey<Answer>);
  if (found == table.end() || found->key != key || found->dropped) return nullptr;
  return &*found;
}

xcb_window_t TopLevelCache::FrameOf(xcb_window_t client) const {
  const Answer* answer = Find(last_.frames, client);
  return answer != nullptr ? answer->window : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_window_t TopLevelCache::FoundIn(xcb_window_t rootChild) const {
  const Answer* answer = Find(last_.searches, rootChild);
  return answer != nullptr ? answer->window : xcb_window_t{XCB_WINDOW_NONE};
}

void TopLevelCache::CarryFrame(xcb_window_t client) {
  if (const Answer* answer = Find(last_.frames, client)) {
    Add(next_, next_.frames, client, answer->window,
        std::span(last_.restsOn)
            .subspan(answer->restsOnBegin, answer->restsOnEnd - answer->restsOnBegin));
  }
}

void TopLevelCache::CarrySearch(xcb_window_t rootChild) {
  if (const Answer* answer = Find(last_.searches, rootChild)) {
    Add(next_, next_.searches, rootChild, answer->window,
        std::span(last_.restsOn)
            .subspan(answer->restsOnBegin, answer->restsOnEnd - answer->restsOnBegin));
  }
}

void TopLevelCache::KeepFrame(xcb_window_t client, xcb_window_t frame,
                              std::span<const xcb_window_t> restsOn) {
  Add(next_, next_.frames, client, frame, restsOn);
}

void TopLevelCache::KeepSearch(xcb_window_t rootChild, xcb_window_t found,
                               std::span<const xcb_window_t> restsOn) {
  Add(next_, next_.searches, rootChild, found, restsOn);
}

void TopLevelCache::Add(Answers& answers, std::vector<Answer>& table, xcb_window_t key,
                        xcb_window_t window, std::span<const xcb_window_t> restsOn) {
  Answer answer{key, window, static_cast<std::uint32_t>(answers.restsOn.size()), 0, false};
  answers.restsOn.insert(answers.restsOn.end(), restsOn.begin(), restsOn.end());
  answer.restsOnEnd = static_cast<std::uint32_t>(answers.restsOn.size());
  table.push_back(answer);
}

std::uint32_t TopLevelCache::Selection(xcb_window_t window) const {
  if (const auto added = added_.find(window); added != added_.end()) return added->second;
  const auto found = std::lower_bound(selected_.begin(), selected_.end(), window,
                                      [](const std::pair<xcb_window_t, std::uint32_t>& entry,
                                         xcb_window_t w) { return entry.first < w; });
  return found != selected_.end() && found->first == window
             ? found->second
             : std::uint32_t{XCB_EVENT_MASK_NO_EVENT};
}

void TopLevelCache::SelectForFrame(xcb_window_t window) {
  Select(window, kFrameEvents);
}

void TopLevelCache::SelectForSearch(xcb_window_t window) {
  Select(window, kSearchEvents);
}

void TopLevelCache::Select(xcb_window_t window, std::uint32_t mask) {
  const std::uint32_t had = Selection(window);
  if ((had & mask) == mask) return;
  added_[window] = had | mask;
  // The watch's selection of a window it lists may already hold these events; it keeps them for
  // this one from now on.
  if (((had | watch_.Selection(window)) & mask) != mask) Send(window, had | mask);
}

void TopLevelCache::Send(xcb_window_t window, std::uint32_t mask) const {
  // The watch's own selection of the window is kept in the one the server holds.
  const std::uint32_t value = mask | watch_.Selection(window);
  xcb_change_window_attributes(x_.Get(), window, XCB_CW_EVENT_MASK, &value);
}

const std::vector<xcb_window_t>* TopLevelCache::Repeat(
    const std::vector<xcb_window_t>& rootChildren, const std::vector<xcb_window_t>& clients) const {
  return repeatable_ && added_.empty() && rootChildren == repeatRootChildren_ &&
                 clients == repeatClients_
             ? &repeatListing_
             : nullptr;
}

void TopLevelCache::KeepListing(const std::vector<xcb_window_t>& rootChildren,
                                const std::vector<xcb_window_t>& clients,
                                const std::vector<xcb_window_t>& listing) {
  repeatRootChildren_ = rootChildren;
  repeatClients_ = clients;
  repeatListing_ = listing;
  repeatable_ = true;
}

void TopLevelCache::EndRebuild() {
  repeatable_ = false;
  // A table is looked up by key; a key answered twice (a window listed twice) keeps its first.
  for (std::vector<Answer>* table : {&next_.frames, &next_.searches}) {
    std::stable_sort(table->begin(), table->end(),
                     [](const Answer& a, const Answer& b) { return a.key < b.key; });
    table->erase(std::unique(table->begin(), table->end(),
                             [](const Answer& a, const Answer& b) { return a.key == b.key; }),
                 table->end());
  }
  last_ = std::move(next_);
  next_ = Answers{};

  rests_.clear();
  std::vector<std::pair<xcb_window_t, std::uint32_t>> wanted;
  for (bool search : {false, true}) {
    const std::vector<Answer>& table = search ? last_.searches : last_.frames;
    for (std::size_t i = 0; i < table.size(); ++i) {
      for (std::uint32_t k = table[i].restsOnBegin; k < table[i].restsOnEnd; ++k) {
        rests_.push_back({last_.restsOn[k], static_cast<std::uint32_t>(i), search});
        wanted.emplace_back(last_.restsOn[k], search ? kSearchEvents : kFrameEvents);
      }
    }
  }
  std::sort(rests_.begin(), rests_.end());
  std::sort(wanted.begin(), wanted.end());
  // One entry a window, with the union of what its answers need.
  std::vector<std::pair<xcb_window_t, std::uint32_t>> merged;
  for (const auto& entry : wanted) {
    if (!merged.empty() && merged.back().first == entry.first) {
      merged.back().second |= entry.second;
    } else {
      merged.push_back(entry);
    }
  }

  // What the server holds now against what the kept answers need: only the differences go out.
  std::vector<std::pair<xcb_window_t, std::uint32_t>> held = selected_;
  for (const auto& entry : added_) held.push_back(entry);
  std::sort(held.begin(), held.end());
  selected_ = std::move(merged);
  added_.clear();
  // held may name a window twice (selected before, and again with more events in this rebuild):
  // the later, larger selection is the one the server holds.
  std::size_t w = 0;
  for (std::size_t h = 0; h < held.size(); ++h) {
    if (h + 1 < held.size() && held[h + 1].first == held[h].first) continue;
    const auto [window, mask] = held[h];
    while (w < selected_.size() && selected_[w].first < window) ++w;
    const std::uint32_t needed =
        w < selected_.size() && selected_[w].first == window ? selected_[w].second : 0;
    if (needed != mask) Send(window, needed);
  }
  DropUnheardTitles();
}

const TitleReader::Title* TopLevelCache::KeptTitle(xcb_window_t window) const {
  const auto found = std::lower_bound(titles_.begin(), titles_.end(), window, ByWindow<Kept>);
  if (found == titles_.end() || found->window != window || found->dropped) return nullptr;
  return &found->title;
}

void TopLevelCache::KeepTitles(std::vector<std::pair<xcb_window_t, TitleReader::Title>> titles) {
  std::erase_if(titles_, [](const Kept& kept) { return kept.dropped; });
  if (titles.empty()) return;
  std::sort(titles.begin(), titles.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // A window is read again only when it has no kept title; should it have one all the same, the
  // newer read wins.
  std::vector<Kept> merged;
  merged.reserve(titles_.size() + titles.size());
  auto old = titles_.begin();
  for (auto& [window, title] : titles) {
    while (old != titles_.end() && old->window < window) merged.push_back(std::move(*old++));
    if (old != titles_.end() && old->window == window) ++old;
    if (!merged.empty() && merged.back().window == window) {
      merged.back().title = std::move(title);
    } else {
      merged.push_back({window, std::move(title), false});
    }
  }
  std::move(old, titles_.end(), std::back_inserter(merged));
  titles_ = std::move(merged);
}

void TopLevelCache::DropTitle(xcb_window_t window) {
  const auto found = std::lower_bound(titles_.begin(), titles_.end(), window, ByWindow<Kept>);
  if (found != titles_.end() && found->window == window) found->dropped = true;
}

void TopLevelCache::DropUnheardTitles() {
  // Both sorted by window: one walk.
  auto selection = selected_.begin();
  for (Kept& kept : titles_) {
    while (selection != selected_.end() && selection->first < kept.window) ++selection;
    const bool heard = selection != selected_.end() && selection->first == kept.window &&
                       (selection->second & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0;
    if (!heard) kept.dropped = true;
  }
}

void TopLevelCache::Drop(xcb_window_t window) {
  const Rest probe{window, 0, false};
  for (auto it = std::lower_bound(rests_.begin(), rests_.end(), probe);
       it != rests_.end() && it->window == window; ++it) {
    std::vector<Answer>& table = it->search ? last_.searches : last_.frames;
    table[it->index].dropped = true;
    repeatable_ = false;
  }
}

void TopLevelCache::Note(const xcb_generic_event_t& event) {
  if (outer_ != nullptr) outer_->Note(event);
  // For a window's own selection the event names it twice (event and window); for its parent's
  // (SubstructureNotify), event is the parent.
  switch (event.response_type & 0x7F) {
    case XCB_DESTROY_NOTIFY: {
      const auto& destroy = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
      Drop(destroy.window);
      Drop(destroy.event);
      DropTitle(destroy.window);
      // Its selections went with it; should its id name a new window later, that one is selected
      // afresh.
      added_.erase(destroy.window);
      const auto found =
          std::lower_bound(selected_.begin(), selected_.end(),
                           std::pair<xcb_window_t, std::uint32_t>(destroy.window, 0));
      if (found != selected_.end() && found->first == destroy.window) {
        selected_.erase(found);
        repeatable_ = false;
      }
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
      Drop(reparent.window);
      Drop(reparent.event);
      break;
    }
    case XCB_CREATE_NOTIFY:
      Drop(reinterpret_cast<const xcb_create_notify_event_t&>(event).parent);
      break;
    case XCB_CONFIGURE_NOTIFY: {
      // A child restacked among its siblings may change which of them a search finds first; a
      // window's own moves change nothing.
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      if (configure.event != configure.window) Drop(configure.event);
      break;
    }
    case XCB_CIRCULATE_NOTIFY: {
      const auto& circulate = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
      if (circulate.event != circulate.window) Drop(circulate.event);
      break;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (property.atom == x_.Atoms().wmState) {
        Drop(property.window);
      } else if (property.atom == x_.Atoms().netWmName || property.atom == XCB_ATOM_WM_NAME) {
        DropTitle(property.window);
      }
      break;
    }
    case 0: {
      // A window gone before its selection arrived: what was asked of it found it gone too.
      const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
      if (error.error_code == XCB_WINDOW) {
        Drop(error.resource_id);
        DropTitle(error.resource_id);
        added_.erase(error.resource_id);
      }
      break;
    }
    default:
      break;
  }
}
