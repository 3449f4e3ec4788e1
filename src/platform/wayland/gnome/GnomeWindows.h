#pragma once
// Every window GNOME Shell has, as Quandrel's own shell extension tells them over the session bus
// (io.github.quandrel.Windows): titles, process ids, frames, the minimized state and the real
// stacking order, and the requests it carries out. GNOME offers no protocol that lists windows;
// the extension answers only the installed program. Each window gets a 32-bit handle the first
// time it is seen; handles are never reused while the program runs.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WinApi.h"

struct _GDBusConnection;

class GnomeWindows {
 public:
  struct Window {
    std::string id;  // the shell's own, 64 bits as text
    std::string title;
    std::uint32_t pid = 0;
    RECT frame{};
    bool minimized = false;
  };

  // How a request ended.
  enum class Answer { kDone, kGone, kRefused, kFailed };

  // The extension on the session bus; nullptr when it is not there (no bus, no extension).
  static std::unique_ptr<GnomeWindows> Open();
  // Whether GNOME Shell runs on the session bus (with or without the extension).
  static bool ShellRuns();
  // What a user whose GNOME Shell runs without the extension must be told.
  static std::string MissingExtension();
  ~GnomeWindows();
  GnomeWindows(const GnomeWindows&) = delete;
  GnomeWindows& operator=(const GnomeWindows&) = delete;

  // Reads the list anew, one call; how it ended.
  Answer Refresh();
  // Handles of the windows of the last list, top of the stacking order first.
  const std::vector<HWND>& Handles() const { return order_; }
  // nullptr when the handle names no window of the last list.
  const Window* Find(HWND window) const;

  Answer Activate(HWND window);
  Answer Minimize(HWND window);
  Answer MoveFrame(HWND window, int left, int top);

 private:
  explicit GnomeWindows(_GDBusConnection* bus);
  // Calls method with the window's id and the further integers; the reply's first string, if any.
  Answer Call(const char* method, HWND window, const std::vector<int>& numbers,
              std::string* reply = nullptr);

  _GDBusConnection* bus_;
  std::map<std::string, HWND> handles_;  // every id seen, for handles that are never reused
  std::map<HWND, Window> windows_;
  std::vector<HWND> order_;
  HWND lastHandle_ = 0;
};
