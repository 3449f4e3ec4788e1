/*
 * Carries out window commands through sway's IPC. The frame, move and minimize paths first look
 * the toplevel up in a newly fetched tree, by app id and title, and give up unless exactly one
 * view fits; a command then goes to that view by its con_id. The listing path needs no such match:
 * Toplevels stores each view's id as channelId, and Activate sends that id straight back.
 */
#include "platform/wayland/wlroots/SwayCommands.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/Utf8.h"

std::optional<SwayTree::View> SwayCommands::ViewOf(const WlToplevels::Toplevel& toplevel,
                                                   const char* verb) {
  // sway's texts come mended from its JSON; the toplevel's are mended alike to match them.
  const std::string appId = Utf8::Repaired(toplevel.appId);
  const std::string title = Utf8::Repaired(toplevel.title);
  SwayTree tree;
  std::optional<SwayTree::View> found;
  // found ends up as the last match, so it means something only when alike is 1: two terminals
  // with the same app id and title give 2 and no view, rather than a command sent to the wrong
  // one.
  int alike = 0;
  for (const SwayTree::View& view : tree.Views()) {
    if (view.appId == appId && view.title == title) {
      found = view;
      ++alike;
    }
  }
  if (alike == 1 || verb == nullptr) return alike == 1 ? found : std::nullopt;
  if (alike == 0) {
    std::fprintf(stderr, "Quandrel: cannot %s the window: sway's tree has no view of it\n", verb);
  } else {
    std::fprintf(stderr,
                 "Quandrel: cannot %s the window: sway has %d views of the same app id and "
                 "title, and tells none apart from the others\n",
                 verb, alike);
  }
  return std::nullopt;
}

// The con_id criterion ties the command to this one view, whichever window has the focus.
bool SwayCommands::Run(const SwayTree::View& view, const std::string& command, const char* verb) {
  std::string error;
  if (SwayTree::Run("[con_id=" + std::to_string(view.id) + "] " + command, error)) return true;
  std::fprintf(stderr, "Quandrel: sway did not %s the window: %s\n", verb, error.c_str());
  return false;
}

CompositorCommands::Outcome SwayCommands::OuterRect(const WlToplevels::Toplevel& toplevel,
                                                    RECT& outer) {
  const std::optional<SwayTree::View> view = ViewOf(toplevel, "measure");
  if (!view) return Outcome::kNotOffered;
  // RECT holds edges, not a size: a view at 100, 50 of 800 by 600 gives 100, 50, 900, 650.
  outer = RECT{view->left, view->top, view->left + view->width, view->top + view->height};
  return Outcome::kDone;
}

CompositorCommands::Outcome SwayCommands::Move(const WlToplevels::Toplevel& toplevel, int left,
                                               int top, int width, int height) {
  if (width <= 0 || height <= 0) return Outcome::kInvalid;
  const std::optional<SwayTree::View> view = ViewOf(toplevel, "move");
  if (!view) return Outcome::kNotOffered;
  if (!view->floating) {
    std::fputs(
        "Quandrel: sway moves only floating windows, and this one is tiled: its tile decides "
        "its place (sway's \"floating enable\" lets it float)\n",
        stderr);
    return Outcome::kNotOffered;
  }
  // The size goes first, so that the move puts the corner of the frame as resized.
  std::string command;
  // The comma keeps both commands under the one con_id criterion; a view already of the wanted
  // size gets the move alone.
  if (width != view->width || height != view->height) {
    command = "resize set width " + std::to_string(width) + " px height " + std::to_string(height) +
              " px, ";
  }
  command +=
      "move absolute position " + std::to_string(left) + " px " + std::to_string(top) + " px";
  return Run(*view, command, "move") ? Outcome::kDone : Outcome::kRefused;
}

std::optional<CompositorCommands::Outcome> SwayCommands::Minimize(
    const WlToplevels::Toplevel& toplevel) {
  const std::optional<SwayTree::View> view = ViewOf(toplevel, "minimize");
  // Refused rather than nullopt, which by the base class's contract would send the caller to the
  // protocol's request instead.
  if (!view) return Outcome::kRefused;
  // A view already in the scratchpad counts as done, and no command is sent.
  if (view->scratchpad) return Outcome::kDone;
  return Run(*view, "move scratchpad", "minimize") ? Outcome::kDone : Outcome::kRefused;
}

bool SwayCommands::Minimized(const WlToplevels::Toplevel& toplevel) {
  // A view not told apart is taken as shown: Show then asks the protocol to activate it.
  const std::optional<SwayTree::View> view = ViewOf(toplevel, nullptr);
  return view && view->scratchpad;
}

std::string SwayCommands::OverlongName(std::size_t longest) {
  // sway's IPC carries what the protocol could not: the view whose name is too long.
  SwayTree tree;
  const SwayTree::View* found = nullptr;
  std::size_t length = 0;
  for (const SwayTree::View& view : tree.Views()) {
    const std::size_t own = std::max(view.title.size(), view.appId.size());
    if (own > length) {
      // Points into the tree's own list, so the tree has to live until the text below is built.
      found = &view;
      length = own;
    }
  }
  // A text of exactly longest bytes still counts as fitting and is not reported.
  if (found == nullptr || length <= longest) return {};
  const bool title = found->title.size() >= found->appId.size();
  return "the " + std::string(title ? "title" : "app id") + " of a window of process " +
         std::to_string(found->pid) + " is " + std::to_string(length) +
         " bytes long, more than the " + std::to_string(longest) +
         " bytes a Wayland message carries; the list works again once it is shorter";
}

std::optional<std::vector<WlToplevels::Toplevel>> SwayCommands::Toplevels() {
  SwayTree tree;
  // nullopt and an empty list differ to ChannelToplevels::Update: the first makes it return false,
  // the second is a valid listing without windows.
  if (!tree.Told()) return std::nullopt;
  std::vector<WlToplevels::Toplevel> toplevels;
  for (const SwayTree::View& view : tree.Views()) {
    WlToplevels::Toplevel toplevel;
    toplevel.title = view.title;
    toplevel.appId = view.appId;
    toplevel.activated = view.focused;
    toplevel.minimized = view.scratchpad;
    toplevel.channelId = view.id;
    toplevels.push_back(std::move(toplevel));
  }
  return toplevels;
}

CompositorCommands::Outcome SwayCommands::Activate(const WlToplevels::Toplevel& toplevel) {
  std::string error;
  if (SwayTree::Run("[con_id=" + std::to_string(toplevel.channelId) + "] focus", error)) {
    return Outcome::kDone;
  }
  std::fprintf(stderr, "Quandrel: sway did not show the window: %s\n", error.c_str());
  return Outcome::kRefused;
}
