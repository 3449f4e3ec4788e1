#pragma once
// The answers of a desktop that tells its windows as a list the program keeps (KWin's window
// management, GNOME Shell's extension, the wlroots toplevels), written once: whether a window
// is listed, with or without a round trip first, its title and its process, from the entry the
// list holds for it.

#include <cstddef>
#include <string>

#include "platform/WindowBackend.h"

template <typename Entry>
class ListedWindowsBackend : public WindowBackend {
 public:
  bool ExistsAsKnown(HWND window) override { return Arrive() && Listed(window) != nullptr; }
  Outcome ConfirmExists(HWND window) final {
    return Current(window) != nullptr ? Outcome::kDone : Outcome::kGone;
  }
  // The whole title: each desktop's list holds it as told, in UTF-8.
  Outcome Title(HWND window, std::size_t /*maxBytes*/, std::string& title) final {
    Arrive();
    const Entry* found = Listed(window);
    if (found == nullptr) return Outcome::kGone;
    title = found->title;
    return Outcome::kDone;
  }
  // The process the entry names (0 for none, as for an XWayland window that names no process of
  // its own); a desktop whose list names no process has an owner source instead.
  Outcome OwnerProcess(HWND window, DWORD& processId) override {
    Arrive();
    const Entry* found = Listed(window);
    if (found == nullptr) return Outcome::kGone;
    if constexpr (requires { found->pid; }) {
      processId = found->pid;
    } else {
      processId = 0;
    }
    return Outcome::kDone;
  }

 protected:
  // Takes in what the desktop has sent, without waiting; false when its connection is lost.
  virtual bool Arrive() = 0;
  // The window's entry as last told; nullptr when it is not listed.
  virtual const Entry* Listed(HWND window) const = 0;
  // The window's entry after one round trip, which brings every close announced before it;
  // nullptr when it is gone (or the desktop cannot be asked).
  virtual const Entry* Current(HWND window) = 0;
};
