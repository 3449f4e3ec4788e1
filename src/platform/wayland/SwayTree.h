#pragma once
// The process ids sway knows for its views, from its IPC (get_tree): the foreign toplevel
// protocol carries none. The question goes out when the object is made and the answer is read
// when first needed, so it travels together with the requests made meanwhile.

#include <cstdint>
#include <string>
#include <vector>

class SwayTree {
 public:
  struct View {
    std::uint32_t pid = 0;
    std::string appId;  // the Wayland app id, or the X11 class of an XWayland view
    std::string title;
  };

  // Asks the sway that SWAYSOCK names; without one (another compositor) there is nothing to ask.
  SwayTree();
  ~SwayTree();
  SwayTree(const SwayTree&) = delete;
  SwayTree& operator=(const SwayTree&) = delete;

  // The process of the view with this app id and title; 0 when no view or views of several
  // processes match, or sway could not be asked.
  std::uint32_t PidOf(const std::string& appId, const std::string& title);

  // The views of a get_tree answer (JSON); none from text that is no tree.
  static std::vector<View> Parse(const std::string& json);

 private:
  const std::vector<View>& Views();

  int socket_ = -1;
  bool answered_ = false;
  std::vector<View> views_;
};
