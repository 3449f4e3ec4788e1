#pragma once
// What a rebuild of the window list learnt of the desktop's structure, kept for the next one: the
// frame (the root child) of each client the manager lists, and what the WM_STATE search found in
// each root child that frames none. Asked afresh, these cost one to three requests a window at
// every rebuild, where the titles cost one.
//
// An answer rests on windows whose events this connection selects before it asks about them, so
// that a change made after the question is told after its reply, and the answer is dropped before
// the next rebuild can use it:
// - a client's frame on the client and on each window between it and its frame (StructureNotify:
//   reparented, destroyed; a frame that goes or leaves the root is no longer among the root's
//   children, which every rebuild reads);
// - a search on every window it looked at (StructureNotify and SubstructureNotify: destroyed,
//   reparented, children made, destroyed, reparented or restacked; PropertyChange: WM_STATE set or
//   removed).
// Mapping and unmapping drop nothing: neither the frames nor the search look at them, and a
// withdrawn window reaches the answers through what the manager does then (it takes WM_STATE away,
// gives the window back to the root, leaves it out of its list).
//
// The titles of the windows a search looked at are kept too: their PropertyChange is selected
// anyway, so a change of _NET_WM_NAME or WM_NAME is told and drops the title. Most such windows
// are a manager's own (kwin_x11 keeps about one a client), with neither property, and asking both
// of each cost two requests and a round trip at every rebuild.

#include <xcb/xcb.h>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/x11/TitleReader.h"
#include "platform/x11/XEventObserver.h"

class DestroyWatch;
class XConnection;

class TopLevelCache final : public XEventObserver {
 public:
  // Follows the connection's events from now on, after the watch (which sees them first).
  TopLevelCache(const XConnection& x, DestroyWatch& watch);
  ~TopLevelCache();
  TopLevelCache(const TopLevelCache&) = delete;
  TopLevelCache& operator=(const TopLevelCache&) = delete;

  // The answers of the last rebuild; XCB_WINDOW_NONE when there is none, or it has been dropped.
  xcb_window_t FrameOf(xcb_window_t client) const;
  xcb_window_t FoundIn(xcb_window_t rootChild) const;
  // This rebuild uses the last one's answer again.
  void CarryFrame(xcb_window_t client);
  void CarrySearch(xcb_window_t rootChild);

  // Selects the events an answer about window will rest on; call before asking about it.
  void SelectForFrame(xcb_window_t window);
  void SelectForSearch(xcb_window_t window);
  // A fresh answer of this rebuild, with every window it rests on (all selected before).
  void KeepFrame(xcb_window_t client, xcb_window_t frame, std::span<const xcb_window_t> restsOn);
  void KeepSearch(xcb_window_t rootChild, xcb_window_t found,
                  std::span<const xcb_window_t> restsOn);
  // The rebuild is over: its answers replace the last ones, and the selections no answer rests on
  // any longer are dropped.
  void EndRebuild();

  // The listing of the last rebuild, when it was found from kept answers alone, nothing has
  // dropped an answer since, and the root's children and the (cut) client list are what they
  // were: a rebuild would then ask nothing either and find the same. nullptr otherwise.
  const std::vector<xcb_window_t>* Repeat(const std::vector<xcb_window_t>& rootChildren,
                                          const std::vector<xcb_window_t>& clients) const;
  // A rebuild that asked nothing beyond the root's children and the client list found listing
  // (after EndRebuild).
  void KeepListing(const std::vector<xcb_window_t>& rootChildren,
                   const std::vector<xcb_window_t>& clients,
                   const std::vector<xcb_window_t>& listing);

  // Whether a change of window's title is told to this connection: a title read after this (the
  // selection went out before the read) can be kept.
  bool HearsTitle(xcb_window_t window) const {
    return (Selection(window) & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0;
  }
  // The title kept of window, nullptr when there is none or it has been dropped.
  const TitleReader::Title* KeptTitle(xcb_window_t window) const;
  // Titles of one listing, each read after HearsTitle said yes for its window; they stay until
  // the window's title changes, the window goes, or its PropertyChange is no longer selected.
  void KeepTitles(std::vector<std::pair<xcb_window_t, TitleReader::Title>> titles);

  // The events this connection's own selections ask for on window (the watch adds its own).
  std::uint32_t Selection(xcb_window_t window) const;

  void Note(const xcb_generic_event_t& event) override;

 private:
  struct Answer {
    xcb_window_t key = XCB_WINDOW_NONE;     // the client, or the root child searched
    xcb_window_t window = XCB_WINDOW_NONE;  // its frame, or the window found
    std::uint32_t restsOnBegin = 0;
    std::uint32_t restsOnEnd = 0;
    bool dropped = false;
  };
  // The answers of one rebuild, each table sorted by key, and the windows they rest on.
  struct Answers {
    std::vector<Answer> frames;
    std::vector<Answer> searches;
    std::vector<xcb_window_t> restsOn;
  };

  static const Answer* Find(const std::vector<Answer>& table, xcb_window_t key);
  static void Add(Answers& answers, std::vector<Answer>& table, xcb_window_t key,
                  xcb_window_t window, std::span<const xcb_window_t> restsOn);
  void Select(xcb_window_t window, std::uint32_t mask);
  void Send(xcb_window_t window, std::uint32_t mask) const;
  // Drops every last answer that rests on window.
  void Drop(xcb_window_t window);
  void DropTitle(xcb_window_t window);
  // Drops the titles of windows whose PropertyChange no answer selects any longer.
  void DropUnheardTitles();

  const XConnection& x_;
  DestroyWatch& watch_;
  XEventObserver* outer_ = nullptr;
  Answers last_;
  Answers next_;
  // (window, index of the answer in its table, whether a search), sorted by window.
  struct Rest {
    xcb_window_t window;
    std::uint32_t index;
    bool search;
    bool operator<(const Rest& other) const { return window < other.window; }
  };
  std::vector<Rest> rests_;
  // Sorted (window, events) of the selections the last answers rest on, and those made during this
  // rebuild (a hash map only for them: once the desktop is known a rebuild makes none).
  std::vector<std::pair<xcb_window_t, std::uint32_t>> selected_;
  std::unordered_map<xcb_window_t, std::uint32_t> added_;
  // What Repeat compares and answers; valid until an event changes what is kept.
  bool repeatable_ = false;
  std::vector<xcb_window_t> repeatRootChildren_;
  std::vector<xcb_window_t> repeatClients_;
  std::vector<xcb_window_t> repeatListing_;
  // Sorted by window, one entry a window. Dropped entries stay marked until the next KeepTitles:
  // a burst of changes then costs a lookup each, not a move of the table each.
  struct Kept {
    xcb_window_t window;
    TitleReader::Title title;
    bool dropped;
  };
  std::vector<Kept> titles_;
};
