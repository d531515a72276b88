// SPDX-License-Identifier: MIT
#include "chart/lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "psychro/psychro.hpp"

namespace nimbrel {
namespace {

// The relative humidity of a chart point at total pressure p, from the relations directly.
double RelativeHumidityAt(const RatioEnthalpy& e, double p) {
  const double t = DryBulbFromEnthalpy(e.enthalpy, e.ratio);
  return RelativeHumidityFromRatio(SaturationPressure(t), e.ratio / 1000, p);
}

struct PressureCase {
  const char* name;
  double pressurePa;
};

const PressureCase kPressures[] = {
    {"sea level", 101325.0},
    {"high plateau", 60000.0},
    {"the saturation pressure at 50 °C", SaturationPressure(50)},
    {"vacuum-like 1 Pa", 1.0},
    {"zero", 0.0},
    {"negative", -50000.0},
    {"enormous", 1e300},
};

TEST(BuildChartLines, StayInTheFrameAtAnyPressure) {
  const double bottom = ChartMapping::BottomSkewedEnthalpy();
  const double top = ChartMapping::TopSkewedEnthalpy();
  for (const PressureCase& c : kPressures) {
    SCOPED_TRACE(c.name);
    const ChartLines lines = BuildChartLines(c.pressurePa);
    ASSERT_EQ(lines.isotherms.size(), 91u);  // every °C from −40 to 50
    ASSERT_EQ(lines.humidityCurves.size(), 10u);
    for (const auto* family : {&lines.isotherms, &lines.humidityCurves, &lines.isenthalps}) {
      for (const ChartCurve& curve : *family) {
        SCOPED_TRACE(curve.value);
        for (std::size_t i = 0; i < curve.points.size(); ++i) {
          const RatioEnthalpy& p = curve.points[i];
          ASSERT_GE(p.ratio, -1e-9);
          ASSERT_LE(p.ratio, 40 + 1e-9);
          ASSERT_GE(ChartMapping::Skewed(p), bottom - 1e-9);
          ASSERT_LE(ChartMapping::Skewed(p), top + 1e-9);
          if (i > 0) {
            ASSERT_GE(p.ratio, curve.points[i - 1].ratio);
          }
        }
      }
    }
    // Each isotherm starts at d = 0 and keeps its temperature along its length.
    for (const ChartCurve& curve : lines.isotherms) {
      SCOPED_TRACE(curve.value);
      ASSERT_EQ(curve.points.size(), 2u);
      EXPECT_EQ(curve.points.front().ratio, 0.0);
      EXPECT_NEAR(DryBulbFromEnthalpy(curve.points.back().enthalpy, curve.points.back().ratio),
                  curve.value, 1e-9);
    }
  }
}

TEST(BuildChartLines, HumidityCurvesHoldTheirHumidity) {
  for (double p : {101325.0, 60000.0}) {
    SCOPED_TRACE(p);
    const ChartLines lines = BuildChartLines(p);
    for (const ChartCurve& curve : lines.humidityCurves) {
      SCOPED_TRACE(curve.value);
      ASSERT_GT(curve.points.size(), 10u);
      // Every sample except the two ends, which are cut at the frame's edges along a chord. The
      // samples lie on a quarter-degree grid; the humidity is taken at the grid temperature, since
      // a last-bit error at 0 °C would switch the saturation pressure to its over-ice form.
      for (std::size_t i = 1; i + 1 < curve.points.size(); ++i) {
        const RatioEnthalpy& e = curve.points[i];
        const double t = DryBulbFromEnthalpy(e.enthalpy, e.ratio);
        const double onGrid = std::round(t * 4) / 4;
        ASSERT_NEAR(t, onGrid, 1e-9);
        ASSERT_NEAR(RelativeHumidityFromRatio(SaturationPressure(onGrid), e.ratio / 1000, p),
                    curve.value, 1e-9);
      }
    }
  }
}

TEST(BuildChartLines, IsenthalpsAndIsothermsEndOnSaturationOrTheFrame) {
  const double p = 101325.0;
  const ChartLines lines = BuildChartLines(p);
  const double bottom = ChartMapping::BottomSkewedEnthalpy();
  int onSaturation = 0;
  for (const auto* family : {&lines.isotherms, &lines.isenthalps}) {
    for (const ChartCurve& curve : *family) {
      if (curve.points.empty()) continue;
      SCOPED_TRACE(curve.value);
      const RatioEnthalpy end = curve.points.back();
      const bool onEdge =
          std::fabs(end.ratio - 40) < 1e-9 || std::fabs(ChartMapping::Skewed(end) - bottom) < 1e-9;
      if (!onEdge) {
        EXPECT_NEAR(RelativeHumidityAt(end, p), 1.0, 0.003);
        ++onSaturation;
      }
    }
  }
  // From −20 °C to about 37 °C the isotherms meet saturation, and the isenthalps up to 140.
  EXPECT_GT(onSaturation, 70);
}

TEST(BuildChartLines, SaturationOutOfReachEndsTheCurvesAndFreesTheIsotherms) {
  // At the saturation pressure of 30 °C as the total pressure, saturated air above about 30 °C
  // cannot exist: the saturation curve stops below it and the warmer isotherms run to the right
  // edge instead of meeting it.
  const double p = SaturationPressure(30);
  const ChartLines lines = BuildChartLines(p);
  const ChartCurve& saturation = lines.humidityCurves.back();
  ASSERT_FALSE(saturation.points.empty());
  const RatioEnthalpy last = saturation.points.back();
  EXPECT_LT(DryBulbFromEnthalpy(last.enthalpy, last.ratio), 30.0);
  for (const ChartCurve& isotherm : lines.isotherms) {
    if (isotherm.value < 30) continue;
    SCOPED_TRACE(isotherm.value);
    EXPECT_EQ(isotherm.points.back().ratio, ChartMapping::kMaxRatio);
  }
  // At no pressure at all there is no humidity curve, and nothing threw.
  for (const ChartCurve& curve : BuildChartLines(0).humidityCurves) {
    EXPECT_TRUE(curve.points.empty());
  }
}

struct ViewCase {
  const char* name;
  ChartView view;
  double isothermStep;  // the lines' steps the zoom calls for, written out here
  double isenthalpStep;
};

// Views from a quarter of the full chart's width to the narrowest, over a summer design, a
// northern winter's cold corner and the saturation curve.
const ViewCase kViews[] = {
    {"summer at zoom 2.5", ZoomView(ChartView::Full(), {14, 55}, 2.5), 0.5, 2},
    {"winter at zoom 4", ZoomView(ChartView::Full(), {0.3, -29}, 4), 0.5, 2},
    {"saturation at zoom 7", ZoomView(ChartView::Full(), {12, 45}, 7), 0.2, 1},
    {"the room at zoom 20", ZoomView(ChartView::Full(), {11.5, 55.7}, 20), 0.1, 0.5},
};

TEST(BuildChartLines, AZoomedViewDrawsCloserLinesInsideIt) {
  const double p = 101325.0;
  for (const ViewCase& c : kViews) {
    SCOPED_TRACE(c.name);
    const ChartView& v = c.view;
    const ChartLines lines = BuildChartLines(p, v);
    EXPECT_EQ(lines.view, v);
    EXPECT_EQ(lines.steps.isotherm, c.isothermStep);
    EXPECT_EQ(lines.steps.isenthalp, c.isenthalpStep);
    for (const double* step : {&lines.steps.isotherm, &lines.steps.isenthalp, &lines.steps.ratio}) {
      // Each label step a whole number of line steps.
      const double label = step == &lines.steps.isotherm    ? lines.steps.isothermLabel
                           : step == &lines.steps.isenthalp ? lines.steps.isenthalpLabel
                                                            : lines.steps.ratioLabel;
      EXPECT_NEAR(label / *step, std::round(label / *step), 1e-9);
    }
    // Every point inside the view.
    for (const auto* family : {&lines.isotherms, &lines.humidityCurves, &lines.isenthalps}) {
      for (const ChartCurve& curve : *family) {
        for (const RatioEnthalpy& e : curve.points) {
          ASSERT_GE(e.ratio, v.left - 1e-9);
          ASSERT_LE(e.ratio, v.Right() + 1e-9);
          ASSERT_GE(ChartMapping::Skewed(e), v.bottom - 1e-9);
          ASSERT_LE(ChartMapping::Skewed(e), v.Top() + 1e-9);
        }
      }
    }
    // The isotherms one step apart, each keeping its temperature; enough of them to read the view.
    ASSERT_GE(lines.isotherms.size(), 8u);
    for (std::size_t i = 0; i < lines.isotherms.size(); ++i) {
      const ChartCurve& curve = lines.isotherms[i];
      ASSERT_EQ(curve.points.size(), 2u);
      if (i > 0) {
        EXPECT_NEAR(curve.value - lines.isotherms[i - 1].value, c.isothermStep, 1e-9);
      }
      for (const RatioEnthalpy& e : curve.points) {
        EXPECT_NEAR(DryBulbFromEnthalpy(e.enthalpy, e.ratio), curve.value, 1e-9);
      }
    }
    // The isenthalps one step apart, each at its enthalpy, ending on saturation or an edge.
    ASSERT_GE(lines.isenthalps.size(), 8u);
    for (std::size_t i = 0; i < lines.isenthalps.size(); ++i) {
      const ChartCurve& curve = lines.isenthalps[i];
      if (i > 0) {
        EXPECT_NEAR(curve.value - lines.isenthalps[i - 1].value, c.isenthalpStep, 1e-9);
      }
      const RatioEnthalpy end = curve.points.back();
      EXPECT_EQ(end.enthalpy, curve.value);
      const bool onEdge = std::fabs(end.ratio - v.Right()) < 1e-9 ||
                          std::fabs(ChartMapping::Skewed(end) - v.bottom) < 1e-9;
      if (!onEdge) {
        EXPECT_NEAR(RelativeHumidityAt(end, p), 1.0, 1e-4) << curve.value;
      }
    }
    // The humidity curves in view hold their humidity between their cut ends.
    std::size_t drawn = 0;
    for (const ChartCurve& curve : lines.humidityCurves) {
      if (curve.points.empty()) continue;
      ++drawn;
      for (std::size_t i = 1; i + 1 < curve.points.size(); ++i) {
        ASSERT_NEAR(RelativeHumidityAt(curve.points[i], p), curve.value, 1e-9);
      }
    }
    EXPECT_GE(drawn, 1u);
  }
}

}  // namespace
}  // namespace nimbrel
