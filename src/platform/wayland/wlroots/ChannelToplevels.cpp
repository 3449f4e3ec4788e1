/*
 * Turns each listing from the compositor's channel into handles that stay the same from one
 * listing to the next, by looking up the channel's id in the map the previous listing left.
 */
#include "platform/wayland/wlroots/ChannelToplevels.h"

#include <algorithm>
#include <optional>
#include <utility>

bool ChannelToplevels::Update(CompositorCommands& channel, HWND after) {
  std::optional<std::vector<WlToplevels::Toplevel>> listed = channel.Toplevels();
  if (!listed) {
    Clear();
    return false;
  }
  // Clear leaves last_ alone and this line can only raise it, so emptying the maps does not bring
  // old handles back into use.
  last_ = std::max(last_, after);
  // Built afresh, so a toplevel gone from the listing loses its handle.
  std::map<std::int64_t, HWND> handles;
  std::map<HWND, WlToplevels::Toplevel> toplevels;
  for (WlToplevels::Toplevel& toplevel : *listed) {
    const auto known = handles_.find(toplevel.channelId);
    const HWND window = known != handles_.end() ? known->second : ++last_;
    handles.emplace(toplevel.channelId, window);
    toplevels.insert_or_assign(window, std::move(toplevel));
  }
  handles_ = std::move(handles);
  toplevels_ = std::move(toplevels);
  return true;
}

void ChannelToplevels::Clear() {
  handles_.clear();
  toplevels_.clear();
}

std::vector<HWND> ChannelToplevels::Handles() const {
  std::vector<std::pair<bool, HWND>> order;
  for (const auto& [window, toplevel] : toplevels_) order.emplace_back(toplevel.activated, window);
  // (true, 5), (false, 7) and (false, 9) come out as 5, 9, 7.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a > b; });
  std::vector<HWND> windows;
  windows.reserve(order.size());
  for (const auto& item : order) windows.push_back(item.second);
  return windows;
}

const WlToplevels::Toplevel* ChannelToplevels::Find(HWND window) const {
  const auto found = toplevels_.find(window);
  return found != toplevels_.end() ? &found->second : nullptr;
}
