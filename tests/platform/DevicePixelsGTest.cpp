// The screen's pixels and the toolkit's logical ones at the scales a desktop sets: the toolkit's
// own rounding of a logical value, the logical value whose pixel is nearest, and which pixels no
// logical value reaches (at 1.5, one in three; at twice the scale, every odd one).
#include <gtest/gtest.h>

#include <QPoint>
#include <QtGlobal>
#include <cstdlib>
#include <ostream>
#include <string>

#include "formstorage/PlacementGeometry.h"
#include "platform/DevicePixels.h"

namespace {

struct Case {
  const char* name;
  double ratio;
  int device;
  int logical;  // the logical value the conversion gives
  bool reached;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class DevicePixelsTable : public testing::TestWithParam<Case> {};

TEST_P(DevicePixelsTable, ConvertsAsTheToolkitRounds) {
  const Case& c = GetParam();
  EXPECT_EQ(DevicePixels::ToLogical(c.device, c.ratio), c.logical);
  EXPECT_EQ(DevicePixels::Reached(c.device, c.ratio), c.reached);
  // The toolkit's rounding of the logical value, which places the window.
  EXPECT_EQ(DevicePixels::FromLogical(c.logical, c.ratio), qRound(c.logical * c.ratio));
  // The pixel it gives is the nearest that any logical value gives.
  const int given = DevicePixels::FromLogical(c.logical, c.ratio);
  for (int other = c.logical - 3; other <= c.logical + 3; ++other) {
    EXPECT_LE(std::abs(given - c.device),
              std::abs(DevicePixels::FromLogical(other, c.ratio) - c.device))
        << "logical " << other;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, DevicePixelsTable,
    testing::Values(Case{"one", 1.0, 99, 99, true}, Case{"oneAndAQuarterReached", 1.25, 3, 2, true},
                    Case{"oneAndAQuarterBetween", 1.25, 2, 2, false},
                    Case{"oneAndAHalfReached", 1.5, 99, 66, true},
                    Case{"oneAndAHalfBetween", 1.5, 100, 67, false},
                    Case{"oneAndAHalfHalfUp", 1.5, 101, 67, true},
                    Case{"oneAndThreeQuartersReached", 1.75, 4, 2, true},
                    Case{"oneAndThreeQuartersBetween", 1.75, 6, 3, false},
                    Case{"twiceEven", 2.0, 100, 50, true}, Case{"twiceOdd", 2.0, 99, 50, false},
                    Case{"negativeReached", 1.5, -99, -66, true},
                    Case{"negativeBetween", 1.5, -100, -67, false},
                    // Below 1 several logical values make one pixel: one of them is taken.
                    Case{"threeQuarters", 0.75, 3, 4, true}, Case{"zero", 1.5, 0, 0, true}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(DevicePixels, HalfAwayFromZeroAsTheToolkit) {
  EXPECT_EQ(DevicePixels::FromLogical(67, 1.5), 101);
  EXPECT_EQ(DevicePixels::FromLogical(-67, 1.5), -101);
  EXPECT_EQ(DevicePixels::FromLogical(3, 1.25), 4);
}

// The smallest logical size that covers a size in pixels, as a minimum size needs: at a fractional
// scale the toolkit's rounding may make the quotient's floor enough already.
TEST(DevicePixels, AtLeastIsTheSmallestLogicalSizeThatCovers) {
  struct Row {
    double ratio;
    int device;
    int logical;
  };
  for (const Row& row :
       {Row{1.5, 893, 595}, Row{1.5, 894, 596}, Row{1.5, 892, 595}, Row{1.5, 891, 594},
        Row{2.0, 1190, 595}, Row{2.0, 1191, 596}, Row{1.25, 5, 4}, Row{1.0, 106, 106},
        Row{0.75, 3, 4}, Row{1.5, 0, 0}, Row{1.5, -3, 0}, Row{0, 7, 7}}) {
    EXPECT_EQ(DevicePixels::AtLeast(row.device, row.ratio), row.logical)
        << row.device << " at " << row.ratio;
    if (row.device > 0 && row.ratio > 0) {
      EXPECT_GE(DevicePixels::FromLogical(row.logical, row.ratio), row.device);
      EXPECT_LT(DevicePixels::FromLogical(row.logical - 1, row.ratio), row.device);
    }
  }
}

TEST(DevicePixels, NoScaleLeavesThePixel) {
  EXPECT_EQ(DevicePixels::ToLogical(123, 0), 123);
}

TEST(PlacementGeometry, AsPlacedIsThePixelTheToolkitReaches) {
  EXPECT_EQ(PlacementGeometry::AsPlaced(QPoint(100, 80), 1.5), QPoint(101, 80));
  EXPECT_EQ(PlacementGeometry::AsPlaced(QPoint(99, 81), 1.5), QPoint(99, 81));
  EXPECT_EQ(PlacementGeometry::AsPlaced(QPoint(101, 81), 2.0), QPoint(102, 82));
  EXPECT_EQ(PlacementGeometry::AsPlaced(QPoint(101, 81), 1.0), QPoint(101, 81));
}

}  // namespace
