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
    ASSERT_EQ(lines.isotherms.size(), 71u);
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

}  // namespace
}  // namespace nimbrel
