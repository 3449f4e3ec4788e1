// Where a stored normal rectangle puts the window: damaged rectangles never overflow, never make
// a window larger than the work area and never leave the title bar out of reach; any other
// rectangle stays exactly where it was stored.
#include <gtest/gtest.h>

#include <QRect>
#include <optional>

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

}  // namespace
