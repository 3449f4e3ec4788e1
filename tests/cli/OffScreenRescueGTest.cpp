// Which windows the rescue brings back and where: only a frame that no monitor's work area shows
// moves, onto the nearest monitor, its size kept where it fits; a window reachable in any way,
// a hidden one and one the desktop does not place stay where they are.
#include <gtest/gtest.h>

#include <QRect>
#include <optional>
#include <vector>

#include "cli/OffScreenRescue.h"

namespace {

// Covers x from 0 to 1023 and y from 0 to 767; a frame that starts at x 1024 is already outside.
const QRect kLeft(0, 0, 1024, 768);
// It touches the left monitor and is 256 pixels taller. Below the left one, from y 768 to 1023, a
// common work area of 2304 x 1024 therefore holds a strip that no monitor shows.
const QRect kRight(1024, 0, 1280, 1024);
// A panel along the top of the left monitor: the work area spans both below it.
const QRect kBelowPanel(0, 30, 2304, 994);

// One window frame on one desktop, and where the rescue must put it.
struct RescueCase {
  const char* name;
  // The sides are left, top, right and bottom, the last two just outside the frame: {100, 0, 300,
  // 30} is 200 x 30 pixels and ends above y 30.
  RECT outer;
  // False for a window that the rescue must leave alone even when it is out of sight, such as a
  // hidden one.
  bool placeable;
  QRect workArea;
  // May be empty; the work area then serves as the only monitor.
  std::vector<QRect> monitors;
  // Empty when the window stays where it is, whatever the reason.
  std::optional<QRect> expected;
};

class OffScreenRescueTarget : public testing::TestWithParam<RescueCase> {};

TEST_P(OffScreenRescueTarget, MovesOnlyWhatNoMonitorShows) {
  const RescueCase& c = GetParam();
  EXPECT_EQ(OffScreenRescue::Target(c.outer, c.placeable, c.workArea, c.monitors), c.expected);
  // Lost is about visibility alone, Target also about permission. A window to be moved is lost,
  // and so is one that may not be moved in the rows whose names begin with a capital L. That
  // letter is part of the check, so renaming such a row changes what it expects. All other rows
  // expect false.
  EXPECT_EQ(OffScreenRescue::Lost(c.outer, c.workArea, c.monitors),
            c.expected.has_value() || (!c.placeable && c.name[0] == 'L'));
}

// A frame moves only as far as needed for all of it to fit. At {5000, 5000, 5200, 5150} it is 200
// x 150, so on a 1024 x 768 monitor it lands at 1024 - 200 = 824 and 768 - 150 = 618. The frame at
// {100, 900, 300, 1050} lies inside the work area but in the strip under the left monitor;
// straight up is nearer than 724 pixels to the right, so it keeps x 100 and gets y 618. One at y 0
// to 30 moves down to 30, where the area below the panel begins.
INSTANTIATE_TEST_SUITE_P(
    Table, OffScreenRescueTarget,
    testing::Values(
        // Lost, and brought back.
        RescueCase{"farBottomRight",
                   {5000, 5000, 5200, 5150},
                   true,
                   kLeft,
                   {kLeft},
                   QRect(824, 618, 200, 150)},
        RescueCase{"farTopLeft",
                   {-3000, -2000, -2800, -1850},
                   true,
                   kLeft,
                   {kLeft},
                   QRect(0, 0, 200, 150)},
        RescueCase{"rightOfTheScreenKeepsItsHeightPlace",
                   {1500, 100, 1700, 250},
                   true,
                   kLeft,
                   {kLeft},
                   QRect(824, 100, 200, 150)},
        RescueCase{"justPastTheRightEdge",
                   {1024, 100, 1224, 250},
                   true,
                   kLeft,
                   {kLeft},
                   QRect(824, 100, 200, 150)},
        RescueCase{"tooLargeIsCutToTheArea",
                   {3000, 3000, 5000, 4000},
                   true,
                   kLeft,
                   {kLeft},
                   QRect(0, 0, 1024, 768)},
        RescueCase{"nearestMonitorOfTwo",
                   {3000, 100, 3200, 250},
                   true,
                   QRect(0, 0, 2304, 1024),
                   {kLeft, kRight},
                   QRect(2104, 100, 200, 150)},
        RescueCase{"belowTheShorterMonitorGoesToTheNearer",
                   {100, 900, 300, 1050},
                   true,
                   QRect(0, 0, 2304, 1024),
                   {kLeft, kRight},
                   QRect(100, 618, 200, 150)},
        RescueCase{"inThePanelsStripOnly",
                   {100, 0, 300, 30},
                   true,
                   kBelowPanel,
                   {kLeft, kRight},
                   QRect(100, 30, 200, 30)},
        RescueCase{"aboveTheWorkAreaIntoIt",
                   {100, -400, 300, -250},
                   true,
                   kBelowPanel,
                   {kLeft, kRight},
                   QRect(100, 30, 200, 150)},
        RescueCase{"noMonitorsCountAsTheWorkArea",
                   {5000, 5000, 5200, 5150},
                   true,
                   kLeft,
                   {},
                   QRect(824, 618, 200, 150)},
        // Lost, but not the rescue's to move.
        RescueCase{"LostButHidden", {5000, 5000, 5200, 5150}, false, kLeft, {kLeft}, std::nullopt},
        RescueCase{
            "LostButAToolkitHelper", {-100, -100, -99, -99}, false, kLeft, {kLeft}, std::nullopt},
        // Shown somewhere: stays.
        RescueCase{"wholeOnScreen", {100, 100, 300, 250}, true, kLeft, {kLeft}, std::nullopt},
        RescueCase{"onePixelOnScreen", {1023, 767, 1223, 917}, true, kLeft, {kLeft}, std::nullopt},
        RescueCase{
            "titleOffButBodyOnScreen", {100, -100, 300, 50}, true, kLeft, {kLeft}, std::nullopt},
        RescueCase{"acrossTwoMonitors",
                   {900, 100, 1200, 250},
                   true,
                   QRect(0, 0, 2304, 1024),
                   {kLeft, kRight},
                   std::nullopt},
        RescueCase{"onTheSecondMonitor",
                   {2000, 900, 2200, 1000},
                   true,
                   QRect(0, 0, 2304, 1024),
                   {kLeft, kRight},
                   std::nullopt},
        // No frame to speak of, no work area: nothing to decide.
        RescueCase{"noSize", {5000, 5000, 5000, 5150}, true, kLeft, {kLeft}, std::nullopt},
        RescueCase{"noWorkArea", {5000, 5000, 5200, 5150}, true, QRect(), {kLeft}, std::nullopt},
        RescueCase{"extremeSidesDoNotOverflow",
                   {INT32_MIN, INT32_MIN, INT32_MIN + 10, INT32_MIN + 10},
                   true,
                   kLeft,
                   {kLeft},
                   QRect(0, 0, 10, 10)}),
    [](const testing::TestParamInfo<RescueCase>& row) { return std::string(row.param.name); });

}  // namespace
