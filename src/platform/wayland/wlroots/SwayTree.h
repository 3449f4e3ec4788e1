#pragma once
// The views sway knows, from one get_tree question on a connection of its own to sway's IPC: the
// foreign toplevel protocol carries no process ids. The question goes out when the object is
// made and the answer is read when first needed, so it travels together with the requests made
// meanwhile.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QJsonDocument;
class QJsonObject;

class SwayTree {
 public:
  struct View {
    std::int64_t id = 0;  // sway's container id
    std::uint32_t pid = 0;
    std::string appId;  // the Wayland app id, or the X11 class of an XWayland view
    std::string title;
    // A floating view goes where it is moved; a tiled one has the place of its tile.
    bool floating = false;
    // Hidden in the scratchpad, sway's minimize; told only by a tree, not by a window event.
    bool scratchpad = false;
    bool focused = false;
    // The frame, title bar and borders included, on the screen.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };

  // Asks the sway that SWAYSOCK names; without one (another compositor) there is nothing to ask.
  SwayTree();
  ~SwayTree();
  SwayTree(const SwayTree&) = delete;
  SwayTree& operator=(const SwayTree&) = delete;

  // The views of the answer, waited for up to two seconds; none when sway could not be asked.
  const std::vector<View>& Views();
  // Whether sway answered (Views() asks first): an empty tree is then one without views.
  bool Told() {
    Views();
    return told_;
  }

  // IPC message types and the size of a message's header.
  static constexpr std::uint32_t kRunCommand = 0;
  static constexpr std::uint32_t kSubscribe = 2;
  static constexpr std::uint32_t kGetTree = 4;
  static constexpr std::uint32_t kWindowEvent = 0x80000003;
  static constexpr std::size_t kHeaderSize = 14;
  // A connection to the sway that SWAYSOCK names, closed on exec; -1 without one.
  static int Connect();
  // A message as it goes on the socket.
  static std::string Message(std::uint32_t type, const std::string& payload);
  // The payload's length and the type a header tells; none when it is no header of sway's IPC.
  static std::optional<std::pair<std::uint32_t, std::uint32_t>> Header(const char* header);
  // Whether a send of the whole message went out.
  static bool Send(int fd, const std::string& message);

  // Runs one command on a connection of its own and waits for sway's answer; whether sway took
  // it, and otherwise why not in error.
  static bool Run(const std::string& command, std::string& error);

  // The views of a get_tree answer (JSON); none from text that is no tree.
  static std::vector<View> Parse(const std::string& json);
  // A message's JSON document, its text taken as UTF-8 where it is none (see Utf8::Repaired); an
  // empty document for text that is no JSON.
  static QJsonDocument Document(const std::string& json);
  // The view a node of the tree (or of a window event) describes; none for a node without a
  // process (a workspace, an output, a container of views).
  static std::optional<View> ViewOf(const QJsonObject& node);
  // The payload of the next message of that type, waited for until the deadline; none when none
  // came.
  static std::optional<std::string> Reply(int fd, std::uint32_t type, int timeoutMs);

 private:
  int socket_ = -1;
  bool answered_ = false;
  bool told_ = false;
  std::vector<View> views_;
};
