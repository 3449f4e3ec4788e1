#pragma once
// What sway's IPC does for another program's toplevel: tells its frame, moves a floating one
// ("move absolute position") and hides one in the scratchpad ("move scratchpad"), which is
// sway's minimize. A toplevel is matched to sway's view by its app id and title, asked of one
// fresh tree per command: neither sway 1.7 nor 1.10 names the protocol's toplevel in its tree.

#include <optional>
#include <string>

#include "platform/wayland/wlroots/CompositorCommands.h"
#include "platform/wayland/wlroots/SwayTree.h"

class SwayCommands final : public CompositorCommands {
 public:
  bool Places() const override { return true; }
  Outcome OuterRect(const WlToplevels::Toplevel& toplevel, RECT& outer) override;
  Outcome Move(const WlToplevels::Toplevel& toplevel, int left, int top, int width,
               int height) override;
  std::optional<Outcome> Minimize(const WlToplevels::Toplevel& toplevel) override;
  bool Minimized(const WlToplevels::Toplevel& toplevel) override;
  std::string OverlongName(std::size_t longest) override;
  std::optional<std::vector<WlToplevels::Toplevel>> Toplevels() override;
  Outcome Activate(const WlToplevels::Toplevel& toplevel) override;

 private:
  // The one view of a fresh tree that is the toplevel's; none, said on stderr for the verb
  // (unless it is null), when sway has none or several alike.
  static std::optional<SwayTree::View> ViewOf(const WlToplevels::Toplevel& toplevel,
                                              const char* verb);
  // Runs the command on that view; its failure is said on stderr for the verb.
  static bool Run(const SwayTree::View& view, const std::string& command, const char* verb);
};
