#pragma once
// The process ids of sway's views, kept current from sway's window events on an IPC connection
// of their own (one get_tree at the start, then new, close, title... as they come), so that a
// listing of the windows does not wait for sway. The foreign toplevel protocol carries no process
// ids; a toplevel is matched to its view by app id and title.
//
// A toplevel the compositor announced before sway's event for it reached this program is
// matched against one fresh tree, asked for at most once per listing. Without sway (another
// compositor), or once its IPC connection has closed, owners stay unknown until a later listing
// connects again.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/wayland/wlroots/OwnerSource.h"
#include "platform/wayland/wlroots/SwayTree.h"

class SwayOwners final : public OwnerSource {
 public:
  SwayOwners();
  ~SwayOwners() override;

  // The IPC connection's descriptor, for the event loop to watch so that sway never holds a
  // backlog for an idle program (it drops a client that lets its buffer fill); -1 without one.
  int Descriptor() const override { return socket_; }
  // Takes what has arrived without waiting.
  void ReadArrived() override;
  // Starts a listing: takes the events that have arrived, connects again after a closed
  // connection, and allows one fresh tree for toplevels not known yet.
  void BeginListing() override;
  // The process of the view with this app id and title; 0 when no view or views of several
  // processes match, or sway could not be asked.
  std::uint32_t PidOf(const std::string& appId, const std::string& title) override;

 private:
  void Connect();
  void Close();
  void WaitForTree();
  void Handle(std::uint32_t type, const std::string& payload);
  void Replace(const std::vector<SwayTree::View>& views);
  // The process for the key; nullopt when no view has it.
  std::optional<std::uint32_t> Lookup(const std::string& appId, const std::string& title);

  int socket_ = -1;
  bool treePending_ = false;
  bool freshTreeAllowed_ = true;
  std::string input_;
  std::map<std::int64_t, SwayTree::View> views_;
  // The process per app id and title (0 for views of several processes), made again when the
  // views have changed.
  std::unordered_map<std::string, std::uint32_t> index_;
  bool indexCurrent_ = false;
};
