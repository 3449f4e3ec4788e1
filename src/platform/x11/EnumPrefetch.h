#pragma once
// What the callbacks of one EnumWindows call will ask about each listed window (title, process id,
// whether it still exists): every question for every window goes out before the first callback
// runs, in two pipelined rounds (the second only where the first left a window open), and each
// window's answers are read when its callback comes. The server then answers the later windows
// while the earlier ones' rows are made. A title the structure cache has kept is not asked again.
// It answers only while that EnumWindows call runs on this thread; outside it every question goes
// to the server.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/x11/DestroyWatch.h"
#include "platform/x11/TitleReader.h"

class TopLevelCache;
class XConnection;

class EnumPrefetch {
 public:
  struct Facts {
    TitleReader::Title title;
    std::uint32_t pid = 0;
  };

  // The watch, the connection's, follows this listing from now on; the titles this listing reads
  // of windows whose title changes the cache hears of are kept there.
  EnumPrefetch(const XConnection& x, DestroyWatch& watch, TopLevelCache& kept,
               const std::vector<xcb_window_t>& windows);
  // Drops the answers no callback came to read.
  ~EnumPrefetch();
  EnumPrefetch(const EnumPrefetch&) = delete;
  EnumPrefetch& operator=(const EnumPrefetch&) = delete;

  std::size_t Count() const { return windows_.size(); }
  // The window at position (in the order given), its answers read; XCB_WINDOW_NONE when they
  // found it gone, and the listing leaves it out.
  xcb_window_t Listed(std::size_t position) const;
  // nullptr for a window not listed, or known to be destroyed since (from what the connection has
  // read so far).
  const Facts* Find(xcb_window_t window) const;
  bool Watches(xcb_window_t window) const {
    return Position(window) != kNotFound || watch_->Watches(window);
  }
  // Reads the connection once per enumeration (and again after Unsettled()); later questions go
  // by what has been read. A window destroyed in the middle of a listing is then listed as it
  // was when the callbacks began, like one destroyed just after the listing.
  bool Destroyed(xcb_window_t window) const;
  // Something may have changed the desktop since the connection was last read (a hook run
  // between two callbacks): the next question reads it again.
  void Unsettled() const { settled_ = false; }

  // The prefetch of the EnumWindows call running on this thread, or nullptr.
  static const EnumPrefetch* Active();

  // Makes a prefetch the active one for its lifetime; nested enumerations restore the outer one.
  class Scope {
   public:
    explicit Scope(const EnumPrefetch& prefetch);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    const EnumPrefetch* previous_;
  };

 private:
  // Per window: asked in round one, asked again in round two, its answers in, or found gone.
  enum class State : std::uint8_t { kAsked, kOpen, kReady, kGone };
  // Per window: its title was kept, is read now, or is read now and can be kept.
  enum class TitleKind : std::uint8_t { kKept, kRead, kKeep };
  struct Pending {
    xcb_get_property_cookie_t netWmName{};
    xcb_get_property_cookie_t wmName{};
    xcb_get_property_cookie_t netWmPid{};
    TitleKind title = TitleKind::kRead;
    bool needsName = false;
    bool needsPid = false;
  };

  // Reads the answers of round one up to position's, sending round two for each window that
  // needs it, then position's answers of round two.
  void Settle(std::size_t position) const;
  void ReadFirst(std::size_t position) const;
  void ReadSecond(std::size_t position) const;

  const XConnection& x_;
  TopLevelCache& kept_;
  std::vector<xcb_window_t> windows_;
  // Beside windows_, one to one. With 10,000 windows a hash map's node per window cost more than
  // the facts themselves, at the listing's peak; a sorted index of window and position finds
  // them in as few steps.
  mutable std::vector<Facts> facts_;
  mutable std::vector<State> states_;
  mutable std::vector<Pending> pending_;
  // Round one's answers are read for the positions below this.
  mutable std::size_t read_ = 0;
  std::unordered_map<std::uint32_t, std::uint32_t> pids_;
  std::vector<std::pair<xcb_window_t, std::uint32_t>> index_;
  DestroyWatch* watch_;
  mutable bool settled_ = false;
  // Beside windows_: listed before, at a smaller position (its facts are the first listing's).
  std::vector<bool> repeated_;
  static constexpr std::uint32_t kNotFound = UINT32_MAX;
  // The window's first position in windows_, or kNotFound.
  std::uint32_t Position(xcb_window_t window) const;
  // The last window looked up and its position; the position after the last one found.
  mutable xcb_window_t lastWindow_ = XCB_WINDOW_NONE;
  mutable std::uint32_t lastPosition_ = kNotFound;
  mutable std::uint32_t next_ = 0;
};
