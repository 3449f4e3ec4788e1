// Where a Move puts a window for its visible frame to stand at the place typed: the rectangles
// that DWM reports on Windows 10 and 11 (invisible resize borders left, right and bottom), and no
// answer, as under Wine or without composition.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>

#include "platform/VisibleFrame.h"

namespace {

struct Case {
  const char* name;
  RECT window;
  std::optional<RECT> frame;
  POINT offset;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class VisibleFrameTable : public testing::TestWithParam<Case> {};

TEST_P(VisibleFrameTable, OffsetIsTheFrameLessTheWindowRectangle) {
  const Case& c = GetParam();
  const POINT offset = VisibleFrame::Offset(c.window, c.frame);
  EXPECT_EQ(offset.x, c.offset.x);
  EXPECT_EQ(offset.y, c.offset.y);
  // Put there, the window shows its frame at the place typed.
  const int x = 250;
  const int y = -40;
  const int left = VisibleFrame::Place(x, offset.x);
  const int top = VisibleFrame::Place(y, offset.y);
  if (c.frame && (offset.x != 0 || offset.y != 0)) {
    EXPECT_EQ(left + (c.frame->left - c.window.left), x);
    EXPECT_EQ(top + (c.frame->top - c.window.top), y);
  } else {
    EXPECT_EQ(left, x);
    EXPECT_EQ(top, y);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, VisibleFrameTable,
    testing::Values(
        Case{"no DWM (Wine, composition off)", {100, 100, 900, 700}, std::nullopt, {0, 0}},
        Case{"Windows 10 at 96 dpi", {93, 100, 907, 707}, RECT{100, 100, 900, 700}, {7, 0}},
        Case{"Windows 11 at 150 percent",
             {189, 200, 1211, 1011},
             RECT{200, 200, 1200, 1000},
             {11, 0}},
        Case{"partly off the screen", {-57, -20, 743, 580}, RECT{-50, -20, 736, 573}, {7, 0}},
        Case{"a frame with a visible top border inset",
             {0, 0, 800, 600},
             RECT{8, 1, 792, 592},
             {8, 1}},
        Case{"no invisible border (a popup)", {10, 20, 310, 220}, RECT{10, 20, 310, 220}, {0, 0}},
        Case{"an answer beyond the window", {100, 100, 900, 700}, RECT{90, 100, 900, 700}, {0, 0}},
        Case{"an empty answer", {100, 100, 900, 700}, RECT{0, 0, 0, 0}, {0, 0}},
        Case{"an empty answer inside", {100, 100, 900, 700}, RECT{300, 300, 300, 400}, {0, 0}},
        Case{"minimized",
             {-32000, -32000, -31840, -31972},
             RECT{-32000, -32000, -31840, -31972},
             {0, 0}}));

TEST(VisibleFramePlace, StaysWithinAnInt) {
  EXPECT_EQ(VisibleFrame::Place(INT_MIN, 7), INT_MIN);
  EXPECT_EQ(VisibleFrame::Place(INT_MIN + 7, 7), INT_MIN);
  EXPECT_EQ(VisibleFrame::Place(INT_MAX, -3), INT_MAX);
  EXPECT_EQ(VisibleFrame::Place(0, 7), -7);
  EXPECT_EQ(VisibleFrame::Place(5, 0), 5);
}

}  // namespace
