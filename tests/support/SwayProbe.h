#pragma once
// What sway itself says about its views, through its IPC (SWAYSOCK): the tests' independent
// view of the desktop, next to what the program lists through the foreign toplevel protocol.

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class SwayProbe {
 public:
  // Every view (a node with a process) of the current tree; empty when sway cannot be asked.
  static std::vector<QJsonObject> Views();
  // The view with this title, when exactly one has it.
  static std::optional<QJsonObject> View(const QString& title);
  static bool Focused(const QString& title);
  // The view's whole frame on the screen, its title bar included. sway may add the title bar
  // after it has mapped the view: its "rect" then shrinks to below the bar, while the frame, the
  // union of "rect" and "deco_rect", stays where it was.
  static std::optional<QRect> Frame(const QString& title);
  // Whether the view with this title is hidden in the scratchpad (sway's own workspace for it).
  static bool InScratchpad(const QString& title);
  // Runs a sway command (for example "[title=...] focus"); whether sway took it.
  static bool Run(const QString& command);
  // Whether sway answers at all.
  static bool Reachable();
};
