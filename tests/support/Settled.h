#pragma once
// A state read once it has come to rest, for the "before" of a test that checks that something
// did not change: a compositor still arranging a view it has just mapped (adding its title bar,
// say) would otherwise have the test compare a half-made state with the finished one.
//
// Rest means two reads with a round trip between them agree: whatever was on its way when the
// first was taken has landed before the second. The round trip is the caller's, to whoever moves
// the state (a helper client that answers what the compositor sent it, for one).

#include <functional>
#include <optional>
#include <utility>

#include "Wait.h"

// The settled value; nullopt when a read or the round trip failed at the deadline, or two reads
// never agreed before it.
template <typename T>
std::optional<T> Settled(const std::function<std::optional<T>()>& read,
                         const std::function<bool()>& roundTrip, int timeoutMs = DeadlineMs()) {
  std::optional<T> last = read();
  bool settled = false;
  WaitFor(
      [&] {
        if (!roundTrip()) return false;
        std::optional<T> next = read();
        settled = last.has_value() && next.has_value() && *last == *next;
        last = std::move(next);
        return settled;
      },
      timeoutMs);
  return settled ? last : std::nullopt;
}
