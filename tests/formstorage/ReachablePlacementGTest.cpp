// Where a stored normal rectangle puts the window: damaged rectangles never overflow, never make
// a window larger than the work area and never leave the title bar out of reach; any other
// rectangle stays exactly where it was stored. With several monitors the title bar must be
// grabbable on one of them, or the window goes to the nearest one.
#include <gtest/gtest.h>

#include <QRect>
#include <optional>
#include <vector>

#include "formstorage/ReachablePlacement.h"

namespace {

const QRect kScreen(0, 0, 1024, 768);
// A panel along the top edge: workspace coordinates start below it.
const QRect kBelowPanel(0, 30, 1024, 738);
constexpr int kTitle = 20;

struct FitCase {
  const char* name;
  RECT stored;
  QRect workArea;
  std::optional<QRect> expected;
};

class ReachablePlacementFit : public testing::TestWithParam<FitCase> {};

TEST_P(ReachablePlacementFit, KeepsTheWindowWithinReach) {
  const FitCase& c = GetParam();
  EXPECT_EQ(ReachablePlacement::Fit(c.stored, c.workArea, kTitle), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReachablePlacementFit,
    testing::Values(
        // Damaged files.
        FitCase{
            "widthOverflows", {-2000000000, 0, 2000000000, 100}, kScreen, QRect(0, 0, 1024, 100)},
        FitCase{"widthOverflowsFromTheExtremes",
                {-2147483647 - 1, 0, 2147483647, 100},
                kScreen,
                QRect(0, 0, 1024, 100)},
        FitCase{
            "hugeIsCutToTheWorkArea", {0, 0, 1000000, 1000000}, kScreen, QRect(0, 0, 1024, 768)},
        FitCase{
            "farOffScreenIsMovedIn", {-5000, -5000, -4000, -4000}, kScreen, QRect(0, 0, 1000, 768)},
        FitCase{"zeroWidthIsNoPlacement", {10, 10, 10, 400}, kScreen, std::nullopt},
        FitCase{"negativeHeightIsNoPlacement", {10, 400, 600, 10}, kScreen, std::nullopt},
        // Rectangles the user may well have left there stay put.
        FitCase{"flushWithTheBottomRightCorner",
                {429, 662, 1024, 768},
                kScreen,
                QRect(429, 662, 595, 106)},
        FitCase{"partlyOffTheLeftEdgeButGrabbable",
                {-300, 100, 295, 459},
                kScreen,
                QRect(-300, 100, 595, 359)},
        FitCase{"partlyOffTheRightEdgeButGrabbable",
                {900, 100, 1495, 459},
                kScreen,
                QRect(900, 100, 595, 359)},
        FitCase{
            "lowButTitleBarOnScreen", {100, 740, 695, 1099}, kScreen, QRect(100, 740, 595, 359)},
        // Too little of the title bar left to grab: moved in, keeping the size.
        FitCase{
            "tooLittleOverTheRightEdge", {980, 100, 1575, 459}, kScreen, QRect(429, 100, 595, 359)},
        FitCase{"titleBarAboveTheScreen", {100, -5, 695, 354}, kScreen, QRect(100, 0, 595, 359)},
        FitCase{
            "titleBarBelowTheScreen", {100, 760, 695, 1119}, kScreen, QRect(100, 409, 595, 359)},
        // Workspace coordinates count from the work area's origin.
        FitCase{"workspaceCoordinates", {0, 0, 595, 359}, kBelowPanel, QRect(0, 30, 595, 359)},
        FitCase{"underThePanelIsMovedBelowIt",
                {0, -20, 595, 339},
                kBelowPanel,
                QRect(0, 30, 595, 359)}),
    [](const testing::TestParamInfo<FitCase>& p) { return std::string(p.param.name); });

// Monitor layouts: two heads side by side, uneven heads (a dead corner under the smaller one),
// heads stacked, and the two side by side with a panel along the bottom of both.
const std::vector<QRect> kTwoHeads{QRect(0, 0, 800, 600), QRect(800, 0, 800, 600)};
const QRect kTwoHeadsArea(0, 0, 1600, 600);
const std::vector<QRect> kUneven{QRect(0, 0, 1024, 768), QRect(1024, 0, 800, 600)};
const QRect kUnevenArea(0, 0, 1824, 768);
const std::vector<QRect> kStacked{QRect(0, 0, 1024, 768), QRect(0, 768, 1024, 768)};
const QRect kStackedArea(0, 0, 1024, 1536);
const QRect kTwoHeadsUnderPanel(0, 0, 1600, 570);
const std::vector<QRect> kLeftHeadOnly{QRect(0, 0, 800, 600)};

struct MonitorCase {
  const char* name;
  RECT stored;
  QRect workArea;
  std::vector<QRect> monitors;
  QRect expected;
};

class ReachablePlacementMonitors : public testing::TestWithParam<MonitorCase> {};

TEST_P(ReachablePlacementMonitors, KeepsTheTitleBarOnAMonitor) {
  const MonitorCase& c = GetParam();
  EXPECT_EQ(ReachablePlacement::Fit(c.stored, c.workArea, c.monitors, kTitle), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ReachablePlacementMonitors,
    testing::Values(
        // Within reach on some monitor: exactly where stored.
        MonitorCase{"onTheRightHead",
                    {900, 100, 1495, 459},
                    kTwoHeadsArea,
                    kTwoHeads,
                    QRect(900, 100, 595, 359)},
        MonitorCase{"acrossBothHeads",
                    {500, 100, 1300, 500},
                    kTwoHeadsArea,
                    kTwoHeads,
                    QRect(500, 100, 800, 400)},
        MonitorCase{"onTheLowerOfStackedHeads",
                    {100, 1000, 695, 1359},
                    kStackedArea,
                    kStacked,
                    QRect(100, 1000, 595, 359)},
        // Its monitor unplugged: onto the one left, size kept.
        MonitorCase{"rightHeadUnplugged",
                    {900, 100, 1495, 459},
                    QRect(0, 0, 800, 600),
                    kLeftHeadOnly,
                    QRect(205, 100, 595, 359)},
        // Off every monitor: onto the nearest, cut to it where it does not fit.
        MonitorCase{"offTheRightEdgeIsCutToTheRightHead",
                    {1580, 100, 2480, 500},
                    kTwoHeadsArea,
                    kTwoHeads,
                    QRect(800, 100, 800, 400)},
        MonitorCase{"deadCornerNearerTheSmallerHead",
                    {1100, 650, 1695, 1009},
                    kUnevenArea,
                    kUneven,
                    QRect(1100, 241, 595, 359)},
        MonitorCase{"deadCornerNearerTheLargerHead",
                    {1030, 700, 1625, 1059},
                    kUnevenArea,
                    kUneven,
                    QRect(429, 409, 595, 359)},
        MonitorCase{"largerThanTheNearestHead",
                    {2000, 100, 3000, 800},
                    kUnevenArea,
                    kUneven,
                    QRect(1024, 0, 800, 600)},
        MonitorCase{"belowTheStackedHeads",
                    {100, 1600, 695, 1959},
                    kStackedArea,
                    kStacked,
                    QRect(100, 1177, 595, 359)},
        // A title bar split so that neither head holds enough of it: the first (primary) of the
        // two equally near heads takes it.
        MonitorCase{"titleBarSplitBetweenHeads",
                    {740, 100, 860, 400},
                    kTwoHeadsArea,
                    kTwoHeads,
                    QRect(680, 100, 120, 300)},
        // A monitor's work area is the part of the work area on it.
        MonitorCase{"underThePanelOfTheRightHead",
                    {900, -20, 1495, 339},
                    kTwoHeadsUnderPanel,
                    kTwoHeads,
                    QRect(900, 0, 595, 359)},
        MonitorCase{"monitorsOutsideTheWorkAreaCountAsOne",
                    {-5000, 100, -4405, 459},
                    kScreen,
                    {QRect(2000, 0, 100, 100)},
                    QRect(0, 100, 595, 359)}),
    [](const testing::TestParamInfo<MonitorCase>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// The designed first place at a screen's scale: it comes up whole wherever the work area lets it.
struct WithinCase {
  const char* name;
  QRect designed;
  QRect workArea;
  QRect expected;
};

class ReachablePlacementWithin : public testing::TestWithParam<WithinCase> {};

TEST_P(ReachablePlacementWithin, ShowsTheWholeDesignedWindow) {
  const WithinCase& c = GetParam();
  EXPECT_EQ(ReachablePlacement::Within(c.designed, c.workArea), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ReachablePlacementWithin,
    testing::Values(WithinCase{"fitsAtTheDesignedScale", QRect(190, 121, 595, 359), kScreen,
                               QRect(190, 121, 595, 359)},
                    WithinCase{"twiceTheScaleOnALargeScreen", QRect(380, 242, 1190, 718),
                               QRect(0, 0, 1920, 1080), QRect(380, 242, 1190, 718)},
                    WithinCase{"pastTheBottomRightIsMovedIn", QRect(380, 242, 1190, 718),
                               QRect(0, 0, 1366, 768), QRect(176, 50, 1190, 718)},
                    WithinCase{"widerThanTheWorkAreaIsCutToIt", QRect(380, 242, 1190, 718),
                               kBelowPanel, QRect(0, 50, 1024, 718)},
                    WithinCase{"tallerThanTheWorkAreaIsCutToIt", QRect(100, 100, 600, 900),
                               kBelowPanel, QRect(100, 30, 600, 738)},
                    WithinCase{"aboveAPanelIsMovedBelowIt", QRect(190, 10, 595, 359), kBelowPanel,
                               QRect(190, 30, 595, 359)},
                    WithinCase{"noWorkAreaKeepsTheDesignedPlace", QRect(190, 121, 595, 359),
                               QRect(), QRect(190, 121, 595, 359)}),
    [](const testing::TestParamInfo<WithinCase>& p) { return std::string(p.param.name); });

}  // namespace
