// SPDX-License-Identifier: MIT
#include "chart/mapping.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "psychro/psychro.hpp"

namespace nimbrel {
namespace {

struct AreaCase {
  const char* name;
  PlaneRect area;
};

constexpr AreaCase kAreas[] = {
    {"landscape window", {46, 30, 640, 490}},
    {"tall and narrow", {10, 20, 300, 900}},
    {"wide and low", {0, 0, 1500, 200}},
    {"odd offsets", {13.5, 7.25, 777, 555}},
};

TEST(ChartMapping, FitsTheAreaCentredAndRoundTripsToThePixel) {
  for (const AreaCase& c : kAreas) {
    SCOPED_TRACE(c.name);
    const ChartMapping m(c.area);
    const PlaneRect plot = m.PlotRect();
    // The frame fits the area, centred, its width whole pixels, and fills it in one direction.
    EXPECT_TRUE(c.area.Contains(plot.TopLeft()) && c.area.Contains({plot.Right(), plot.Bottom()}));
    EXPECT_EQ(plot.width, std::floor(plot.width));
    EXPECT_LE(std::fabs((plot.left - c.area.left) - (c.area.Right() - plot.Right())), 1.0);
    EXPECT_LE(std::fabs((plot.top - c.area.top) - (c.area.Bottom() - plot.Bottom())), 1.0);
    EXPECT_TRUE(plot.width >= c.area.width - 1 || plot.height >= c.area.height - 1);
    // Every seventh whole pixel of the frame, to (d, h) and back, lands on itself.
    for (double x = std::floor(plot.left); x <= plot.Right(); x += 7) {
      for (double y = std::floor(plot.top); y <= plot.Bottom(); y += 7) {
        ASSERT_LT(Distance(m.ToPlane(m.FromPlane({x, y})), {x, y}), 1e-6) << x << "," << y;
      }
    }
    // And every (d, h), to the plane and back, is itself.
    for (double d = -5; d <= 45; d += 2.5) {
      for (double h = -30; h <= 160; h += 7.5) {
        const RatioEnthalpy back = m.FromPlane(m.ToPlane(d, h));
        ASSERT_NEAR(back.ratio, d, 1e-9);
        ASSERT_NEAR(back.enthalpy, h, 1e-9);
      }
    }
  }
}

TEST(ChartMapping, IsMonotoneWithIsenthalpsAt135Degrees) {
  const ChartMapping m({46, 30, 640, 490});
  const PlaneRect plot = m.PlotRect();
  const double s = m.PixelsPerRatio();
  // The frame's corners: the −20 °C isotherm at d = 0 bottom left, the 50 °C isotherm at the
  // largest d top right, d = 0 all along the left edge.
  EXPECT_LT(Distance(m.ToPlane(0, EnthalpyFromRatio(-20, 0)), plot.BottomLeft()), 1e-9);
  EXPECT_LT(Distance(m.ToPlane(40, EnthalpyFromRatio(50, 0.040)), plot.TopRight()), 1e-9);
  EXPECT_EQ(m.ToPlane(0, 12.3).x, plot.left);
  for (double h = -20; h <= 150; h += 10) {
    for (double d = 0; d < 40; d += 1) {
      SCOPED_TRACE(testing::Message() << "d " << d << ", h " << h);
      const PlanePoint a = m.ToPlane(d, h);
      const PlanePoint right = m.ToPlane(d + 1, h);
      const PlanePoint up = m.ToPlane(d, h + 1);
      // Along an isenthalp: as far right as down, s pixels per g/kg: down-right at 45°.
      ASSERT_NEAR(right.x - a.x, s, 1e-9);
      ASSERT_NEAR(right.y - a.y, s, 1e-9);
      // More enthalpy at the same d is higher on the screen, and nowhere else.
      ASSERT_EQ(up.x, a.x);
      ASSERT_LT(up.y, a.y);
      // A warmer isotherm lies above a colder one at every d.
      const double t = DryBulbFromEnthalpy(h, d);
      ASSERT_LT(m.ToPlane(d, EnthalpyFromRatio(t + 0.5, d / 1000)).y, a.y);
    }
  }
}

TEST(ChartMapping, FarOffStatesHaveAFinitePlace) {
  const ChartMapping m({0, 0, 640, 490});
  const PlanePoint far = m.ToPlane(1e300, -1e300);
  EXPECT_EQ(far.x, 1e9);
  EXPECT_EQ(far.y, 1e9);
  EXPECT_EQ(m.ToPlane(-1e300, 0).x, -1e9);
}

}  // namespace
}  // namespace nimbrel
