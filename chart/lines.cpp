// SPDX-License-Identifier: MIT
#include "chart/lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "psychro/psychro.hpp"

namespace nimbrel {
namespace {

// The dry-bulb step of the humidity curves, °C. The curves bend gently; a quarter degree is well
// under a pixel of chord error at any window size a screen allows.
constexpr double kCurveStep = 0.25;

// The humidity ratio (g/kg) at t (°C), relative humidity phi and pressure p (Pa), or nothing when
// no such air exists: its vapour pressure at or above the total pressure, where the air takes up
// any amount of vapour without condensing. At the chart's temperatures the saturation pressure
// itself never faults.
std::optional<double> RatioAt(double t, double phi, double p) {
  const std::optional<double> w = HumidityRatioWhereAirExists(SaturationPressure(t), phi, p);
  if (!w) return std::nullopt;
  return 1000.0 * *w;
}

double EnthalpyAt(double t, double ratio) { return EnthalpyFromRatio(t, ratio / 1000.0); }

double Skewed(const RatioEnthalpy& p) { return ChartMapping::Skewed(p); }

// Cuts the start of a rising curve at the frame's bottom edge. Below 0 °C the vapour's heat
// 1.84·t is negative, so the coldest point of a humidity curve, at −20 °C but d > 0, lies a
// little under the −20 °C mark at d = 0 that the bottom edge passes through.
void ClipAtBottom(std::vector<RatioEnthalpy>& points) {
  const double bottom = ChartMapping::BottomSkewedEnthalpy();
  std::size_t below = 0;
  while (below < points.size() && Skewed(points[below]) < bottom) ++below;
  if (below == 0) return;
  if (below == points.size()) {
    points.clear();
    return;
  }
  const RatioEnthalpy a = points[below - 1];
  const RatioEnthalpy b = points[below];
  const double f = (bottom - Skewed(a)) / (Skewed(b) - Skewed(a));
  points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(below));
  points.insert(points.begin(),
                {a.ratio + f * (b.ratio - a.ratio), a.enthalpy + f * (b.enthalpy - a.enthalpy)});
}

// A humidity curve: relative humidity phi from the coldest isotherm upwards, until the curve
// leaves the frame on the right (its last point then lies exactly on the right edge) or the
// relations cannot continue it.
ChartCurve HumidityCurve(double phi, double p) {
  ChartCurve curve;
  curve.value = phi;
  const double span = ChartMapping::kMaxDryBulb - ChartMapping::kMinDryBulb;
  const int steps = static_cast<int>(std::lround(span / kCurveStep));
  double previousT = 0;
  double previousRatio = 0;
  for (int i = 0; i <= steps; ++i) {
    const double t = ChartMapping::kMinDryBulb + kCurveStep * i;
    const std::optional<double> ratio = RatioAt(t, phi, p);
    if (!ratio) break;
    if (*ratio > ChartMapping::kMaxRatio) {
      if (!curve.points.empty()) {
        // Where the chord from the last sample crosses d = kMaxRatio; the enthalpy is taken on
        // that isotherm so the end lies on the edge exactly.
        const double f = (ChartMapping::kMaxRatio - previousRatio) / (*ratio - previousRatio);
        const double tEdge = previousT + f * (t - previousT);
        curve.points.push_back(
            {ChartMapping::kMaxRatio, EnthalpyAt(tEdge, ChartMapping::kMaxRatio)});
      }
      break;
    }
    curve.points.push_back({*ratio, EnthalpyAt(t, *ratio)});
    previousT = t;
    previousRatio = *ratio;
  }
  ClipAtBottom(curve.points);
  return curve;
}

// The isotherm t from d = 0 to the saturation curve or the right edge, whichever comes first.
// Below 0 °C an isotherm sinks to the right (the vapour's heat 1.84·t is negative), so where
// saturation is out of reach a cold one may leave through the bottom edge first.
ChartCurve Isotherm(double t, double p) {
  double end = ChartMapping::kMaxRatio;
  if (const std::optional<double> saturated = RatioAt(t, 1.0, p)) end = std::min(end, *saturated);
  const RatioEnthalpy start{0.0, EnthalpyAt(t, 0.0)};
  RatioEnthalpy finish{end, EnthalpyAt(t, end)};
  const double bottom = ChartMapping::BottomSkewedEnthalpy();
  const double skewedStart = Skewed(start);
  const double skewedFinish = Skewed(finish);
  if (skewedFinish < bottom && skewedStart >= bottom) {
    // The isotherm is straight in (d, h): cut it where it crosses the bottom edge.
    const double f = (bottom - skewedStart) / (skewedFinish - skewedStart);
    finish = {f * finish.ratio, start.enthalpy + f * (finish.enthalpy - start.enthalpy)};
  }
  return {t, {start, finish}};
}

// The isenthalp h from where it enters the frame (left or top edge) to where it meets the
// saturation curve, or leaves the frame (bottom or right edge) when it does not meet it there.
ChartCurve Isenthalp(double h, const ChartCurve& saturation) {
  const double bottom = ChartMapping::BottomSkewedEnthalpy();
  const double top = ChartMapping::TopSkewedEnthalpy();
  const double k = ChartMapping::kSkew;
  const double start = h <= top ? 0.0 : (h - top) / k;
  double end = std::min(ChartMapping::kMaxRatio, (h - bottom) / k);
  // Along the saturation curve both d and h rise with the temperature.
  const std::vector<RatioEnthalpy>& s = saturation.points;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1].enthalpy <= h && h <= s[i].enthalpy && s[i].enthalpy > s[i - 1].enthalpy) {
      const double f = (h - s[i - 1].enthalpy) / (s[i].enthalpy - s[i - 1].enthalpy);
      end = std::min(end, s[i - 1].ratio + f * (s[i].ratio - s[i - 1].ratio));
      break;
    }
  }
  ChartCurve curve;
  curve.value = h;
  if (end > start) curve.points = {{start, h}, {end, h}};
  return curve;
}

}  // namespace

ChartLines BuildChartLines(double pressurePa) {
  ChartLines lines;
  for (int percent = 10; percent <= 100; percent += 10) {
    lines.humidityCurves.push_back(HumidityCurve(percent / 100.0, pressurePa));
  }
  for (int t = static_cast<int>(ChartMapping::kMinDryBulb);
       t <= static_cast<int>(ChartMapping::kMaxDryBulb); ++t) {
    lines.isotherms.push_back(Isotherm(t, pressurePa));
  }
  const double k = ChartMapping::kSkew;
  const double lowest = std::ceil(ChartMapping::BottomSkewedEnthalpy() / 5) * 5;
  const double highest =
      std::floor((ChartMapping::TopSkewedEnthalpy() + k * ChartMapping::kMaxRatio) / 5) * 5;
  for (double h = lowest; h <= highest; h += 5) {
    lines.isenthalps.push_back(Isenthalp(h, lines.humidityCurves.back()));
  }
  return lines;
}

}  // namespace nimbrel
