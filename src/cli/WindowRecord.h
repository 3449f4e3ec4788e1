#pragma once
// One top-level window as the command line reports it: the form's row (handle, owner, title)
// and what the desktop tells of the window's place and states.

#include <QRect>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/WindowBackend.h"

struct WindowRecord {
  std::uint32_t handle = 0;
  std::string owner;      // the owner's executable file name, as the form shows it; may be empty
  std::uint32_t pid = 0;  // 0 where no process is known
  WindowBackend::Facts facts;
  // Where --rescue would move it (its frame lies wholly outside the monitors' work areas and the
  // desktop places it); nullopt where the desktop tells no place or no monitors.
  std::optional<QRect> rescue;
  std::optional<bool> offScreen;
  std::string title;  // UTF-8 as the desktop gave it, cut as the form cuts it; may be empty
};

// Whether the rescue may move the window: on the screen, and placed by the desktop. A minimized
// one comes back where its desktop restores it (Windows parks it at -32000, -32000 meanwhile).
inline bool Placeable(const WindowBackend::Facts& facts) {
  return !facts.hidden.value_or(false) && !facts.minimized.value_or(false) &&
         facts.managed.value_or(true);
}
