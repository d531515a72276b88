// SPDX-License-Identifier: MIT
#include "chart/mapping.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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
  // The frame's corners: the −40 °C isotherm at d = 0 bottom left, the 50 °C isotherm at the
  // largest d top right, d = 0 all along the left edge.
  EXPECT_LT(Distance(m.ToPlane(0, EnthalpyFromRatio(-40, 0)), plot.BottomLeft()), 1e-9);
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

// A view of the chart's shape: its height in skewed enthalpy follows from its width.
void ExpectChartShape(const ChartView& v) {
  const ChartView full = ChartView::Full();
  EXPECT_NEAR(v.Height() / v.width, full.Height() / full.width, 1e-12);
}

// Whether `v` lies inside the full chart.
bool InsideTheFullChart(const ChartView& v) {
  const ChartView full = ChartView::Full();
  return v.left >= full.left - 1e-12 && v.Right() <= full.Right() + 1e-12 &&
         v.bottom >= full.bottom - 1e-12 && v.Top() <= full.Top() + 1e-12;
}

TEST(ChartView, ZoomKeepsThePointUnderThePointer) {
  const PlaneRect area{46, 30, 640, 490};
  struct Case {
    const char* name;
    ChartView view;
    PlanePoint pointer;  // as a fraction of the frame from its top-left corner
    double factor;
  };
  const ChartView full = ChartView::Full();
  const ChartView summer = ZoomView(full, {12, 50}, 4);
  const Case cases[] = {
      {"the full chart, one notch in at the middle", full, {0.5, 0.5}, 1.25},
      {"the full chart, three notches in near the saturation curve", full, {0.3, 0.7}, 1.953125},
      {"a summer corner, in again off-centre", summer, {0.8, 0.2}, 1.25},
      {"a summer corner, a notch out", summer, {0.4, 0.6}, 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChartMapping before(area, c.view);
    const PlaneRect plot = before.PlotRect();
    const PlanePoint pointer{plot.left + c.pointer.x * plot.width,
                             plot.top + c.pointer.y * plot.height};
    const RatioEnthalpy under = before.FromPlane(pointer);
    const ChartView zoomed = ZoomView(c.view, under, c.factor);
    EXPECT_NEAR(zoomed.width, c.view.width / c.factor, 1e-12);
    ExpectChartShape(zoomed);
    EXPECT_TRUE(InsideTheFullChart(zoomed));
    const ChartMapping after(area, zoomed);
    EXPECT_EQ(after.PlotRect(), plot);  // the frame stays; the chart moves in it
    EXPECT_LT(Distance(after.ToPlane(under), pointer), 1e-6);
    EXPECT_NEAR(after.PixelsPerRatio(), before.PixelsPerRatio() * c.factor, 1e-9);
  }
}

TEST(ChartView, ZoomAndPanStopAtTheChartsLimits) {
  const ChartView full = ChartView::Full();
  // Out from the full chart: still the full chart, wherever the pointer is.
  EXPECT_EQ(ZoomView(full, {35, 120}, 0.5), full);
  // In beyond twenty times: the narrowest view, inside the chart.
  const ChartView closest = ZoomView(full, {1, -30}, 1000);
  EXPECT_EQ(closest.width, kMinViewWidth);
  EXPECT_TRUE(InsideTheFullChart(closest));
  // Moved past an edge: it stops at the edge, its size kept.
  const ChartView view = ZoomView(full, {20, 40}, 4);
  const ChartView left = PanView(view, -100, 0);
  EXPECT_EQ(left.left, 0.0);
  EXPECT_EQ(left.width, view.width);
  EXPECT_EQ(left.bottom, view.bottom);
  const ChartView up = PanView(view, 0, 1000);
  EXPECT_NEAR(up.Top(), full.Top(), 1e-12);
  // A move within the chart is exact.
  const ChartView moved = PanView(view, 1.5, -2);
  EXPECT_EQ(moved.left, view.left + 1.5);
  EXPECT_EQ(moved.bottom, view.bottom - 2);
  // What a settings file may hold: nonsense gives the full chart, a size beyond the limits is
  // held to them.
  EXPECT_EQ(ClampView({std::nan(""), 0, 10}), full);
  EXPECT_EQ(ClampView({0, 0, HUGE_VAL}), full);
  EXPECT_EQ(ClampView({5, 0, 0}).width, kMinViewWidth);
  EXPECT_EQ(ClampView({-10, -500, 80}), full);
}

TEST(ChartView, FitShowsEveryPointWithItsMargin) {
  struct Case {
    const char* name;
    std::vector<RatioEnthalpy> points;
  };
  // A summer design (W, N, C, L, O), a winter one down to −30 °C, one point, and points beyond the
  // chart, which the view cannot follow past its edge.
  const Case cases[] = {
      {"summer", {{20.25, 86.23}, {11.57, 55.73}, {13.3, 61.83}, {10.18, 41.85}, {10.18, 46.02}}},
      {"winter", {{0.2, -29.6}, {6.5, 34.6}, {2.5, 5.1}, {6.5, 36.8}}},
      {"one state", {{10, 40}}},
      {"beyond the chart", {{10, 40}, {60, 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChartView v = FitView(c.points, 0.25);
    ExpectChartShape(v);
    EXPECT_TRUE(InsideTheFullChart(v));
    EXPECT_GE(v.width, kMinViewWidth);
    double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
    for (const RatioEnthalpy& p : c.points) {
      left = std::min(left, p.ratio);
      right = std::max(right, p.ratio);
      bottom = std::min(bottom, p.enthalpy - 2.5 * p.ratio);
      top = std::max(top, p.enthalpy - 2.5 * p.ratio);
    }
    if (c.points.size() == 2 && right > 40) {
      EXPECT_EQ(v, ChartView::Full());  // too far apart to show closer than the whole chart
      continue;
    }
    // Every point with a quarter of the span, at least, on each side, where the chart reaches.
    const ChartView full = ChartView::Full();
    EXPECT_LE(v.left, std::max(full.left, left - 0.25 * (right - left)));
    EXPECT_GE(v.Right(), std::min(full.Right(), right + 0.25 * (right - left)));
    EXPECT_LE(v.bottom, std::max(full.bottom, bottom - 0.25 * (top - bottom)));
    EXPECT_GE(v.Top(), std::min(full.Top(), top + 0.25 * (top - bottom)));
    // And no more than it takes: in one direction the points and their margins (with a tenth of
    // the narrowest view's width to spare) fill the view, unless it is the narrowest view.
    const double heightPerWidth = ChartView::Full().Height() / ChartView::Full().width;
    const double across = (right - left) * 1.5 + kMinViewWidth / 10;
    const double up = (top - bottom) * 1.5 / heightPerWidth + kMinViewWidth / 10;
    EXPECT_TRUE(std::fabs(v.width - across) < 1e-9 || std::fabs(v.width - up) < 1e-9 ||
                v.width == kMinViewWidth)
        << v.width << " " << across << " " << up;
  }
  EXPECT_EQ(FitView({}, 0.25), ChartView::Full());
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
