// The classic functions over a backend that answers as told: what they make of their arguments
// and of each outcome, whatever the desktop. No display is needed.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/WinApi.h"
#include "platform/WindowBackend.h"
#include "platform/WindowPlacement.h"

namespace {

using Outcome = WindowBackend::Outcome;

// The program's own window as told: a screen, and the minimizes posted to it.
class ToldOwnWindow final : public OwnWindow {
 public:
  // Empty until a test sets it, which stands for a desktop whose screen size is not known.
  std::optional<POINT> screen;
  std::vector<HWND> minimizesPosted;
  State state;

  std::optional<POINT> ScreenSize() override { return screen; }
  State ReadState(HWND) override { return state; }
  bool PostMinimize(HWND window) override {
    minimizesPosted.push_back(window);
    return true;
  }
};

// Each request notes its name in calls before it answers from the fields, so a test can compare
// exactly what was asked and in which order. Can, ExistsAsKnown, Own and the two event methods
// note nothing: an empty calls means that no request was made, not that the backend was left
// untouched.
class ToldBackend final : public WindowBackend {
 public:
  Capabilities can;
  // Shared by every verb that returns it. The verbs fill in their output values whatever it says,
  // so a failure can arrive together with a value.
  Outcome outcome = Outcome::kDone;
  // Answers both ExistsAsKnown and ConfirmExists, so the two cannot disagree within a test.
  bool exists = true;
  bool listed = true;
  std::vector<HWND> windows{11, 12, 13};
  std::string title;
  DWORD pid = 0;
  // The visibility that Show and Hide report, which ShowWindow turns into its return value.
  bool wasVisible = false;
  ToldOwnWindow own;
  std::vector<std::string> calls;

  Capabilities Can() const override { return can; }
  bool List(const std::function<bool(HWND)>& visit) override {
    calls.emplace_back("List");
    if (!listed) return false;
    for (HWND window : windows) {
      // A visitor that stops the listing still leaves List answering true. False is kept for a
      // list that could not be had, so EnumWindows has to remember by itself that its callback
      // said stop.
      if (!visit(window)) break;
    }
    return true;
  }
  bool ExistsAsKnown(HWND) override { return exists; }
  Outcome ConfirmExists(HWND) override {
    calls.emplace_back("Check");
    return exists ? Outcome::kDone : Outcome::kGone;
  }
  Outcome Title(HWND, std::size_t, std::string& text) override {
    calls.emplace_back("Title");
    // The whole title is handed over and the size limit is ignored, so cutting it to the caller's
    // buffer is left to GetWindowTextA.
    text = title;
    return outcome;
  }
  Outcome OwnerProcess(HWND, DWORD& processId) override {
    calls.emplace_back("OwnerProcess");
    processId = pid;
    return outcome;
  }
  Outcome Show(HWND, bool& visible) override {
    calls.emplace_back("Show");
    visible = wasVisible;
    return outcome;
  }
  Outcome Hide(HWND, bool& visible) override {
    calls.emplace_back("Hide");
    visible = wasVisible;
    return outcome;
  }
  Outcome Minimize(HWND) override {
    calls.emplace_back("Minimize");
    return outcome;
  }
  Outcome MinimizeConfirmed(HWND) override {
    calls.emplace_back("MinimizeConfirmed");
    return outcome;
  }
  Outcome OuterRect(HWND, RECT& outer) override {
    calls.emplace_back("OuterRect");
    // Four different values, so that an edge delivered in the wrong place shows.
    outer = RECT{1, 2, 3, 4};
    return outcome;
  }
  Outcome Move(HWND, int, int, int, int) override {
    calls.emplace_back("Move");
    return outcome;
  }
  OwnWindow& Own() override { return own; }
  int EventDescriptor() override { return -1; }
  bool ReadEvents() override { return false; }
};

class ClassicServices : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<ToldBackend>();
    // Taken before the move below, which leaves the unique_ptr empty. The pointer does not own the
    // backend and is not to be used once TearDown has deselected it.
    told_ = backend.get();
    // Everything is offered by default, so that the functions get as far as the verbs; a test that
    // needs a poorer desktop replaces this.
    told_->can = WindowBackend::Capabilities{
        .stackingOrder = true, .outerRect = true, .move = true, .hide = true};
    WindowBackend::Select(std::move(backend));
    // The last error outlives a test, so one left by an earlier test must not count here.
    SetLastError(ERROR_SUCCESS);
  }
  void TearDown() override { WindowBackend::Select(nullptr); }

  ToldBackend* told_ = nullptr;
};

// Each command, called on window 7 as the form calls it; answers whether it succeeded.
struct Command {
  const char* name;
  // The one entry that calls must hold after the command, spelled as ToldBackend notes it.
  const char* verb;
  // A plain function pointer: the lambdas in the table capture nothing and name window 7
  // themselves.
  bool (*call)();
};

const Command kCommands[] = {
    {"ShowWindow", "Show", [] { return ShowWindow(7, SW_SHOW) != FALSE; }},
    {"CloseWindow", "MinimizeConfirmed", [] { return CloseWindow(7) != FALSE; }},
    {"GetWindowRect", "OuterRect",
     [] {
       RECT rect{};
       return GetWindowRect(7, &rect) != FALSE;
     }},
    {"MoveWindow", "Move", [] { return MoveWindow(7, 10, 20, 300, 200, TRUE) != FALSE; }},
    {"GetWindowThreadProcessId", "OwnerProcess",
     [] {
       DWORD pid = 99;
       // A failure answers 0 and leaves no stale id behind.
       const bool ok = GetWindowThreadProcessId(7, &pid) != 0;
       // The told pid is 0 in the test that runs this table, so a correct failure gives 0 and
       // overwrites the 99, and the row answers false. Were the 99 left in place, the row would
       // answer true and fail the expectation.
       return ok || pid != 0;
     }},
};

TEST_F(ClassicServices, EachOutcomeBecomesItsLastError) {
  const struct {
    Outcome outcome;
    DWORD error;
  } outcomes[] = {{Outcome::kGone, ERROR_INVALID_WINDOW_HANDLE},
                  {Outcome::kInvalid, ERROR_INVALID_PARAMETER},
                  {Outcome::kNotOffered, ERROR_CALL_NOT_IMPLEMENTED},
                  {Outcome::kRefused, ERROR_ACCESS_DENIED}};
  for (const Command& command : kCommands) {
    for (const auto& [outcome, error] : outcomes) {
      told_->outcome = outcome;
      // Cleared for each of the 20 pairs of command and outcome, as is the last error; otherwise
      // the pair before could satisfy the checks.
      told_->calls.clear();
      SetLastError(ERROR_SUCCESS);
      EXPECT_FALSE(command.call()) << command.name;
      EXPECT_EQ(GetLastError(), error) << command.name;
      // Equality, not mere presence: the verb is asked once, with no "Check" ahead of it and no
      // second try.
      EXPECT_EQ(told_->calls, std::vector<std::string>{command.verb}) << command.name;
    }
  }
}

TEST_F(ClassicServices, DoneLeavesAStaleLastErrorAloneAndAnswersTheVerbsValues) {
  told_->pid = 4242;
  told_->wasVisible = true;
  // A value that none of the calls below has reason to set. Finding it again at the end shows that
  // success neither clears nor replaces the last error.
  SetLastError(ERROR_NO_MORE_FILES);
  EXPECT_EQ(ShowWindow(7, SW_SHOW), TRUE);
  EXPECT_EQ(CloseWindow(7), TRUE);
  RECT rect{};
  EXPECT_EQ(GetWindowRect(7, &rect), TRUE);
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(rect.bottom, 4);
  EXPECT_EQ(MoveWindow(7, 10, 20, 300, 200, TRUE), TRUE);
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(7, &pid), 4242u);
  EXPECT_EQ(pid, 4242u);
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  // Shown, a window that was not visible answers FALSE without an error.
  told_->wasVisible = false;
  SetLastError(ERROR_SUCCESS);
  // The FALSE tells of the earlier visibility, not of a failure. Only the last error separates the
  // two, which is why it was cleared first.
  EXPECT_EQ(ShowWindow(7, SW_SHOW), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST_F(ClassicServices, WhatTheDesktopCannotDoIsNeverAskedOfIt) {
  told_->can = WindowBackend::Capabilities{};
  // A window that exists is told the desktop has no such request; one that is gone, that it is.
  for (const bool exists : {true, false}) {
    told_->exists = exists;
    const DWORD expected = exists ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_WINDOW_HANDLE;
    told_->calls.clear();
    RECT rect{};
    EXPECT_EQ(GetWindowRect(7, &rect), FALSE);
    EXPECT_EQ(GetLastError(), expected);
    EXPECT_EQ(MoveWindow(7, 0, 0, 100, 100, TRUE), FALSE);
    EXPECT_EQ(GetLastError(), expected);
    // One "Check" for each function and neither "OuterRect" nor "Move": existence is confirmed
    // only to choose between the two errors.
    EXPECT_EQ(told_->calls, (std::vector<std::string>{"Check", "Check"}));
  }
  // Withdrawing is a show command the desktop does not know.
  told_->calls.clear();
  EXPECT_EQ(ShowWindow(7, SW_HIDE), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Unlike the two functions above, not even a "Check" is made, since the command is refused
  // whatever the window.
  EXPECT_TRUE(told_->calls.empty());
}

TEST_F(ClassicServices, ArgumentsNoDesktopCouldUseAreRefusedBeforeItIsAsked) {
  const struct {
    const char* name;
    bool (*call)();
    DWORD error;
  } cases[] = {
      {"no callback", [] { return EnumWindows(nullptr, 0) != FALSE; }, ERROR_INVALID_PARAMETER},
      {"no buffer", [] { return GetWindowTextA(7, nullptr, 10) != 0; }, ERROR_INVALID_PARAMETER},
      {"empty buffer",
       [] {
         char buffer[4] = "abc";
         // The buffer check is folded into the result: with a count of 0 not even a terminator may
         // be written, so the 'a' must survive.
         return GetWindowTextA(7, buffer, 0) != 0 || buffer[0] != 'a';
       },
       ERROR_INVALID_PARAMETER},
      {"no rectangle", [] { return GetWindowRect(7, nullptr) != FALSE; }, ERROR_INVALID_PARAMETER},
      {"unknown show command", [] { return ShowWindow(7, 3) != FALSE; }, ERROR_INVALID_PARAMETER},
      {"window 0, show", [] { return ShowWindow(0, SW_SHOW) != FALSE; },
       ERROR_INVALID_WINDOW_HANDLE},
      {"window 0, move", [] { return MoveWindow(0, 0, 0, 9, 9, TRUE) != FALSE; },
       ERROR_INVALID_WINDOW_HANDLE},
      {"window 0, title",
       [] {
         char buffer[8] = "x";
         // Here the buffer is usable, so the failure must leave an empty title in it instead of
         // the old "x".
         return GetWindowTextA(0, buffer, 8) != 0 || buffer[0] != '\0';
       },
       ERROR_INVALID_WINDOW_HANDLE},
      {"window 0, owner", [] { return GetWindowThreadProcessId(0, nullptr) != 0; },
       ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const auto& [name, call, error] : cases) {
    told_->calls.clear();
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(call()) << name;
    EXPECT_EQ(GetLastError(), error) << name;
    EXPECT_TRUE(told_->calls.empty()) << name;
  }
  // The backend still says that windows exist, so this FALSE comes from the handle 0 itself.
  EXPECT_EQ(IsWindow(0), FALSE);
}

TEST_F(ClassicServices, TitlesAreCutOnACharacterBoundary) {
  // "ab", then U+00E9 (two bytes), then U+20AC (three bytes).
  told_->title = "ab\xC3\xA9\xE2\x82\xAC";
  // The count includes the terminator, and the title has 7 bytes. With 4 there is room for 3
  // bytes, which would end in the first half of the two-byte character, so "ab" remains. With 7
  // there is room for 6, two of them from the three-byte character, which is dropped whole. With 8
  // everything fits.
  const struct {
    int maxCount;
    const char* expected;
  } cases[] = {{1, ""},
               {2, "a"},
               {4, "ab"},
               {5, "ab\xC3\xA9"},
               {7, "ab\xC3\xA9"},
               {8, "ab\xC3\xA9\xE2\x82\xAC"},
               {64, "ab\xC3\xA9\xE2\x82\xAC"}};
  for (const auto& [maxCount, expected] : cases) {
    char buffer[64];
    // Filled with 'x' so that the end of the string found below is a terminator the function
    // wrote. The buffer is as large as the largest count in the table.
    std::memset(buffer, 'x', sizeof buffer);
    const int length = GetWindowTextA(7, buffer, maxCount);
    // The length is in bytes and leaves out the terminator: 4 for a count of 5.
    EXPECT_EQ(length, static_cast<int>(std::strlen(expected))) << maxCount;
    EXPECT_STREQ(buffer, expected) << maxCount;
  }
}

TEST_F(ClassicServices, TheListingStopsWhenTheCallbackSaysSo) {
  struct Seen {
    std::vector<HWND> windows;
    // 0 matches none of the told windows, so by default the listing runs to its end.
    HWND stopAt = 0;
  } seen;
  const WNDENUMPROC proc = [](HWND window, LPARAM param) -> BOOL {
    auto& into = *reinterpret_cast<Seen*>(param);
    // Noted before the decision to stop, so the window that stops the listing is itself among
    // those seen: stopping at 12 gives 11 and 12.
    into.windows.push_back(window);
    return window == into.stopAt ? FALSE : TRUE;
  };
  EXPECT_EQ(EnumWindows(proc, reinterpret_cast<LPARAM>(&seen)), TRUE);
  EXPECT_EQ(seen.windows, (std::vector<HWND>{11, 12, 13}));
  seen = Seen{{}, 12};
  EXPECT_EQ(EnumWindows(proc, reinterpret_cast<LPARAM>(&seen)), FALSE);
  EXPECT_EQ(seen.windows, (std::vector<HWND>{11, 12}));
  // A desktop that cannot be asked lists nothing and says so.
  told_->listed = false;
  seen = Seen{};
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(EnumWindows(proc, reinterpret_cast<LPARAM>(&seen)), FALSE);
  // A callback that stops the listing also makes EnumWindows answer FALSE, so the last error is
  // checked to tell that the desktop could not be asked.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_TRUE(seen.windows.empty());
}

TEST_F(ClassicServices, OnlyTheMinimizeSystemCommandIsCarriedOut) {
  const struct {
    UINT message;
    WPARAM wParam;
    bool minimizes;
  } cases[] = {{WM_SYSCOMMAND, SC_MINIMIZE, true},
               // The low four bits of a system command are the system's own.
               {WM_SYSCOMMAND, SC_MINIMIZE | 0x2, true},
               {WM_SYSCOMMAND, 0xF060, false},
               {0x0010, SC_MINIMIZE, false}};
  for (const auto& [message, wParam, minimizes] : cases) {
    told_->calls.clear();
    // The answer is 0 whether or not the message was carried out, so only calls shows the
    // difference.
    EXPECT_EQ(SendMessageA(7, message, wParam, 0), 0);
    // Asked only: a minimize says nothing, so it waits for no confirmation.
    EXPECT_EQ(told_->calls,
              minimizes ? std::vector<std::string>{"Minimize"} : std::vector<std::string>{})
        << wParam;
    // The program's own window takes the plain command only.
    told_->own.minimizesPosted.clear();
    // The second row parts the two functions: with a low bit set, SendMessageA still minimizes
    // through the backend, while PostMessageA refuses and posts nothing to the own window.
    const bool plain = message == WM_SYSCOMMAND && wParam == SC_MINIMIZE;
    EXPECT_EQ(PostMessageA(7, message, wParam, 0) != FALSE, plain) << wParam;
    EXPECT_EQ(told_->own.minimizesPosted, plain ? std::vector<HWND>{7} : std::vector<HWND>{});
  }
}

TEST_F(ClassicServices, TheOwnWindowsStateAndScreenComeFromItsDesktop) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 0);
  // Width and height differ, so that swapped axes would show.
  told_->own.screen = POINT{2560, 1600};
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 2560);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1600);
  // The screen is known by now, so this 0 comes from the index, which is neither the width nor the
  // height.
  EXPECT_EQ(GetSystemMetrics(2), 0);
  // Visible means there and visible; a window that does not exist is neither.
  told_->own.state = OwnWindow::State{.exists = true, .iconic = true, .visible = true};
  EXPECT_EQ(IsIconic(7), TRUE);
  EXPECT_EQ(IsWindowVisible(7), TRUE);
  // A contradictory state on purpose: visible is set for a window that does not exist, so FALSE
  // shows that IsWindowVisible looks at both.
  told_->own.state = OwnWindow::State{.exists = false, .visible = true};
  EXPECT_EQ(IsWindowVisible(7), FALSE);
  EXPECT_EQ(IsIconic(0), FALSE);
}

}  // namespace
