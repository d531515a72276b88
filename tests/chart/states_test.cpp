// SPDX-License-Identifier: MIT
#include "chart/states.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/number_text.hpp"
#include "tests/calc/scoped_settings.hpp"

namespace nimbrel {
namespace {

// Builds a state from only the two values ToPlane takes below, humidity ratio and enthalpy; every
// other field keeps MoistAirState's default.
MoistAirState At(double ratio, double enthalpy) {
  MoistAirState s;
  s.HumidityRatio = ratio;
  s.Enthalpy = enthalpy;
  return s;
}

// One mapping shared by the marker tests; every expected position is read back from its PlotRect
// and ToPlane, so the checks hold for whatever rectangle it is given.
const ChartMapping kMapping({46, 30, 640, 490});

// direction is the expected outward sense of the marker on each axis, −1, 0 or +1, with {0, 0}
// meaning the state lies inside the frame.
struct MarkerCase {
  const char* name;
  double ratio, enthalpy;
  PlanePoint direction;
};

TEST(PlaceMarkers, StatesOutsideTheFrameSitOnItsBorderPointingOut) {
  const PlaneRect plot = kMapping.PlotRect();
  const double bottom = ChartMapping::BottomSkewedEnthalpy();
  const double top = ChartMapping::TopSkewedEnthalpy();
  // (d, h) from the skewed enthalpy e = h − 2.5·d, which sets the height.
  const auto at = [](double d, double e) { return RatioEnthalpy{d, e + 2.5 * d}; };
  // Each case moves the state out across one edge at a time. For example, d = 60 with e one above
  // the bottom leaves only x out, giving {1, 0}. The last case passes raw values of 1e300 and
  // 1e301, past the right and the top edges together.
  const MarkerCase cases[] = {
      {"inside", at(20, (bottom + top) / 2).ratio, at(20, (bottom + top) / 2).enthalpy, {0, 0}},
      {"beyond 40 g/kg", at(60, bottom + 1).ratio, at(60, bottom + 1).enthalpy, {1, 0}},
      {"below the frame", at(10, bottom - 5).ratio, at(10, bottom - 5).enthalpy, {0, 1}},
      {"above the frame", at(10, top + 5).ratio, at(10, top + 5).enthalpy, {0, -1}},
      {"left of d = 0", at(-3, bottom + 1).ratio, at(-3, bottom + 1).enthalpy, {-1, 0}},
      {"far off top right", 1e300, 1e301, {1, -1}},
  };
  // A fixed inside state comes first, so the state under test is the second and must carry the
  // number 2.
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ChartMarker> markers =
        PlaceMarkers(kMapping, {{At(20, 40), 101325, {}}, {At(c.ratio, c.enthalpy), 101325, {}}});
    ASSERT_EQ(markers.size(), 2u);
    const ChartMarker& m = markers[1];
    EXPECT_EQ(m.number, 2);
    EXPECT_EQ(m.direction, c.direction);
    // outside must be set exactly when some component of direction is non-zero.
    EXPECT_EQ(m.outside, !(c.direction == PlanePoint{0, 0}));
    EXPECT_TRUE(plot.Contains(m.at));
    const PlanePoint exact = kMapping.ToPlane(c.ratio, c.enthalpy);
    // On an axis where the state is inside, the marker keeps its exact projected coordinate. On an
    // axis where it is outside, it is pinned to that edge of the plot rectangle.
    if (c.direction.x == 0) {
      EXPECT_NEAR(m.at.x, exact.x, 1e-9);
    }
    if (c.direction.x > 0) {
      EXPECT_EQ(m.at.x, plot.Right());
    }
    if (c.direction.x < 0) {
      EXPECT_EQ(m.at.x, plot.left);
    }
    if (c.direction.y == 0) {
      EXPECT_NEAR(m.at.y, exact.y, 1e-9);
    }
    // Upward on the chart is toward smaller plane y, so a y direction of −1 pins the marker to the
    // top edge.
    if (c.direction.y < 0) {
      EXPECT_EQ(m.at.y, plot.top);
    }
    if (c.direction.y > 0) {
      EXPECT_EQ(m.at.y, plot.Bottom());
    }
  }
}

// A state with no name is labelled by its one-based position. The named second state still counts,
// so the third is "3".
TEST(PlaceMarkers, LabelsAStateByItsNameOrItsNumber) {
  const std::vector<ChartMarker> markers = PlaceMarkers(
      kMapping, {{At(8, 40), 101325, {}}, {At(9, 45), 101325, "N"}, {At(10, 50), 101325, {}}});
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0].label, "1");
  EXPECT_EQ(markers[1].label, "N");
  EXPECT_EQ(markers[2].label, "3");
  EXPECT_EQ(markers[2].number, 3);
}

TEST(NearestMarker, PicksTheClosestWithinTheRadiusAndTheNewestOnOneSpot) {
  // Default markers; only their positions matter to NearestMarker here.
  std::vector<ChartMarker> markers(3);
  markers[0].at = {100, 100};
  markers[1].at = {110, 100};
  markers[2].at = {100, 100};  // drawn over the first
  struct Row {
    const char* name;
    PlanePoint point;
    std::optional<std::size_t> expected;
  };
  // With radius 8, (107, 101) is about 3.2 from the second marker and 7.1 from the first, so the
  // second wins. (118, 100) is exactly 8 from the second and still counts, while 118.01 is 8.01
  // away and misses.
  const Row rows[] = {
      {"on the shared spot: the newest", {100, 100}, 2},
      {"nearer the second", {107, 101}, 1},
      {"exactly at the radius", {118, 100}, 1},
      {"just beyond the radius", {118.01, 100}, std::nullopt},
      {"far away", {300, 300}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NearestMarker(markers, row.point, 8), row.expected);
  }
  // An empty list finds nothing.
  EXPECT_EQ(NearestMarker({}, {0, 0}, 8), std::nullopt);
}

TEST(StateTip, NamesTheStateAndGivesItsValuesAsTheReportWritesThem) {
  MoistAirState s;
  s.DryBulbTemp = 23;
  s.RelativeHumidity = 0.00065;  // × 100 at 80 bits is 0.0649999…, which the report shows 0.06
  s.HumidityRatio = 10.525;
  s.Enthalpy = -0.125;  // exactly half a hundredth: away from zero
  ChartMarker inside;
  inside.label = "1";
  // Five lines: the label heading, then t, φ as a percentage, d and h, each with two decimals and
  // its unit.
  EXPECT_EQ(StateTip(inside, s),
            "状态 1\nt = 23.00 ℃\nφ = 0.06 %\nd = 10.53 g/kg\nh = -0.13 kJ/kg");
  ChartMarker outside;
  outside.label = "W";
  outside.outside = true;
  // Only the heading line is compared: an outside marker gets a parenthesised note after its
  // label.
  EXPECT_EQ(StateTip(outside, s).substr(0, StateTip(outside, s).find('\n')),
            "状态 W（在图示范围外）");
  // The decimal mark is the program's.
  const testing::WithDecimalMark commaMark(',');
  const std::string comma = StateTip(inside, s);
  // The comma stays in force while commaMark is in scope, and it replaces the point in every value
  // of the tip.
  EXPECT_NE(comma.find("t = 23,00 ℃"), std::string::npos);
}

TEST(ValueBoxPlace, StaysInTheWindowAndClearOfTheOtherStates) {
  const PlaneRect wide{0, 0, 720, 560};
  struct Row {
    const char* name;
    std::vector<PlanePoint> states;  // the last is the newest, whose box is placed
  };
  const Row rows[] = {
      {"alone in the middle", {{360, 280}}},
      {"in the top right corner", {{715, 5}}},
      {"in the bottom left corner", {{3, 555}}},
      {"an earlier state up and right", {{400, 240}, {360, 280}}},
      {"earlier states on three sides", {{400, 240}, {400, 320}, {320, 240}, {360, 280}}},
      // A small chart whose states fill the places beside the newest: the box goes to a corner
      // of the window where it covers none.
      {"states all round in a small chart",
       {{240, 150}, {240, 270}, {100, 150}, {100, 270}, {170, 120}, {170, 300}, {170, 210}}},
  };
  const double width = 120;
  const double height = 70;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the last row has seven states, so its size selects the smaller 400 × 420 window; every
    // other row uses the 720 × 560 one.
    const PlaneRect window = row.states.size() == 7 ? PlaneRect{0, 0, 400, 420} : wide;
    std::vector<ChartMarker> markers;
    // Fields in order: number, label, position, outside, direction; only the position is varied.
    for (const PlanePoint& p : row.states) markers.push_back({0, "", p, false, {0, 0}});
    const PlaneRect box = ValueBoxPlace(width, height, markers, window);
    EXPECT_EQ(box.width, width);
    EXPECT_EQ(box.height, height);
    // The box must keep a margin of at least 2 from every window edge, and grown by 6 it must
    // cover no marker.
    EXPECT_GE(box.left, 2);
    EXPECT_GE(box.top, 2);
    EXPECT_LE(box.Right(), window.Right() - 2);
    EXPECT_LE(box.Bottom(), window.Bottom() - 2);
    // No state's disc (a few pixels) under the box.
    for (const ChartMarker& m : markers) EXPECT_FALSE(box.Grown(6).Contains(m.at));
  }
}

}  // namespace
}  // namespace nimbrel
