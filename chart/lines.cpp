// SPDX-License-Identifier: MIT
#include "chart/lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "psychro/psychro.hpp"

namespace nimbrel {
namespace {

// The dry-bulb step of the humidity curves in the full chart, °C. The curves bend gently; a
// quarter degree is well under a pixel of chord error at any window size a screen allows. A view
// zoomed in halves it as often as it takes to keep that: the step stays a power of two, so every
// sample is an exact multiple of it.
constexpr double kCurveStep = 0.25;

// The dry bulbs searched for where an isenthalp meets saturation, °C: far wider than any view.
constexpr double kLowestSaturation = -100;
constexpr double kHighestSaturation = 100;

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

RatioEnthalpy Along(const RatioEnthalpy& a, const RatioEnthalpy& b, double f) {
  if (f == 0) return a;
  if (f == 1) return b;
  return {a.ratio + f * (b.ratio - a.ratio), a.enthalpy + f * (b.enthalpy - a.enthalpy)};
}

// The part of the segment from a to b inside the view (edges included), as the fractions of the
// way from a where it begins and ends; nothing when the segment misses the view. The skewed
// enthalpy is linear in (d, h), so the view is a rectangle in (d, e) and a straight segment stays
// straight: Liang and Barsky's clipping.
std::optional<std::pair<double, double>> InsidePart(const RatioEnthalpy& a, const RatioEnthalpy& b,
                                                    const ChartView& v) {
  const double dx = b.ratio - a.ratio;
  const double dy = Skewed(b) - Skewed(a);
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.ratio - v.left, v.Right() - a.ratio, Skewed(a) - v.bottom,
                      v.Top() - Skewed(a)};
  double begin = 0;
  double end = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;  // parallel to this edge and outside it
      continue;
    }
    const double f = q[i] / p[i];
    if (p[i] < 0) {
      begin = std::max(begin, f);
    } else {
      end = std::min(end, f);
    }
  }
  if (begin > end) return std::nullopt;
  return std::pair{begin, end};
}

// The first stretch of the polyline `points` inside the view: from where it first enters to where
// it next leaves. The chart's curves climb steadily to the right, so once they have left they do
// not come back.
std::vector<RatioEnthalpy> FirstStretchInside(const std::vector<RatioEnthalpy>& points,
                                              const ChartView& v) {
  std::vector<RatioEnthalpy> inside;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto part = InsidePart(points[i - 1], points[i], v);
    if (!part) {
      if (!inside.empty()) break;
      continue;
    }
    if (inside.empty()) {
      inside.push_back(Along(points[i - 1], points[i], part->first));
    } else if (part->first > 0) {
      break;
    }
    inside.push_back(Along(points[i - 1], points[i], part->second));
    if (part->second < 1) break;
  }
  return inside;
}

// The dry bulbs (°C) of the view's corners, the coldest and the warmest, within the full chart's
// range: at a given d the dry bulb rises with the skewed enthalpy, and at a given e it changes
// one way along d, so the extremes lie at corners.
std::pair<double, double> DryBulbRange(const ChartView& v) {
  double low = ChartMapping::kMaxDryBulb;
  double high = ChartMapping::kMinDryBulb;
  for (const double d : {v.left, v.Right()}) {
    for (const double e : {v.bottom, v.Top()}) {
      const double t = DryBulbFromEnthalpy(e + ChartMapping::kSkew * d, d);
      low = std::min(low, t);
      high = std::max(high, t);
    }
  }
  return {std::max(low, ChartMapping::kMinDryBulb), std::min(high, ChartMapping::kMaxDryBulb)};
}

// A humidity curve: relative humidity phi sampled every `step` °C over the view's dry bulbs (and
// one step beyond either end), cut to the view.
ChartCurve HumidityCurve(double phi, double p, const ChartView& v, double step) {
  const auto [low, high] = DryBulbRange(v);
  ChartCurve curve;
  curve.value = phi;
  std::vector<RatioEnthalpy> points;
  const auto first = static_cast<long long>(std::floor(low / step)) - 1;
  const auto last = static_cast<long long>(std::ceil(high / step)) + 1;
  for (long long k = first; k <= last; ++k) {
    const double t = step * static_cast<double>(k);
    const std::optional<double> ratio = RatioAt(t, phi, p);
    if (!ratio) break;
    points.push_back({*ratio, EnthalpyAt(t, *ratio)});
    if (*ratio > v.Right()) break;  // d only grows from here
  }
  curve.points = FirstStretchInside(points, v);
  return curve;
}

// The isotherm t from the view's left edge to the saturation curve or the right edge, whichever
// comes first, cut to the view: it is straight in (d, h). Below 0 °C an isotherm sinks to the
// right (the vapour's heat 1.84·t is negative), so a cold one may leave through the bottom edge.
ChartCurve Isotherm(double t, double p, const ChartView& v) {
  ChartCurve curve;
  curve.value = t;
  double end = v.Right();
  if (const std::optional<double> saturated = RatioAt(t, 1.0, p)) end = std::min(end, *saturated);
  if (end < v.left) return curve;
  const RatioEnthalpy start{v.left, EnthalpyAt(t, v.left)};
  const RatioEnthalpy finish{end, EnthalpyAt(t, end)};
  if (const auto part = InsidePart(start, finish, v)) {
    curve.points = {Along(start, finish, part->first), Along(start, finish, part->second)};
  }
  return curve;
}

// Where the isenthalp h meets the saturation curve as drawn (its chord between the samples every
// `step` °C on either side of the meeting), as d in g/kg; nothing where it meets none. Along the
// saturation curve the enthalpy rises with the temperature, without bound as the saturation
// pressure nears the total pressure.
std::optional<double> SaturationRatioAt(double h, double p, double step) {
  const auto saturated = [p](double t) -> std::optional<RatioEnthalpy> {
    const std::optional<double> ratio = RatioAt(t, 1.0, p);
    if (!ratio) return std::nullopt;
    return RatioEnthalpy{*ratio, EnthalpyAt(t, *ratio)};
  };
  const std::optional<RatioEnthalpy> lowest = saturated(kLowestSaturation);
  if (!lowest || lowest->enthalpy > h) return std::nullopt;
  double low = kLowestSaturation;
  double high = kHighestSaturation;
  for (int i = 0; i < 60; ++i) {
    const double middle = (low + high) / 2;
    const std::optional<RatioEnthalpy> s = saturated(middle);
    if (s && s->enthalpy <= h) {
      low = middle;
    } else {
      high = middle;
    }
  }
  const double t0 = std::floor(low / step) * step;
  const std::optional<RatioEnthalpy> a = saturated(t0);
  const std::optional<RatioEnthalpy> b = saturated(t0 + step);
  if (!a || !b || !(a->enthalpy <= h && h <= b->enthalpy) || !(b->enthalpy > a->enthalpy)) {
    return std::nullopt;
  }
  const double f = (h - a->enthalpy) / (b->enthalpy - a->enthalpy);
  return a->ratio + f * (b->ratio - a->ratio);
}

// The isenthalp h from where it enters the view (left or top edge) to where it meets the
// saturation curve, or leaves the view (bottom or right edge) when it does not meet it there.
ChartCurve Isenthalp(double h, double p, const ChartView& v, double step) {
  const double k = ChartMapping::kSkew;
  const double start = std::max(v.left, (h - v.Top()) / k);
  double end = std::min(v.Right(), (h - v.bottom) / k);
  if (const std::optional<double> saturated = SaturationRatioAt(h, p, step)) {
    end = std::min(end, *saturated);
  }
  ChartCurve curve;
  curve.value = h;
  if (end > start) curve.points = {{start, h}, {end, h}};
  return curve;
}

}  // namespace

std::vector<double> MultiplesBetween(double low, double high, double step) {
  std::vector<double> values;
  for (auto k = static_cast<long long>(std::ceil(low / step - 1e-9));
       step * static_cast<double>(k) <= high + step * 1e-9; ++k) {
    values.push_back(step * static_cast<double>(k));
  }
  return values;
}

ChartSteps StepsFor(const ChartView& view) {
  const double zoom = view.Zoom();
  if (zoom < 2) return {1, 5, 5, 10, 1, 5};
  if (zoom < 5) return {0.5, 2, 2, 10, 0.5, 2};
  if (zoom < 10) return {0.2, 1, 1, 5, 0.2, 1};
  return {0.1, 0.5, 0.5, 2, 0.1, 0.5};
}

bool IsMultipleOf(double value, double step) {
  const double n = value / step;
  return std::fabs(n - std::round(n)) < 1e-6;
}

ChartLines BuildChartLines(double pressurePa, const ChartView& view) {
  ChartLines lines;
  lines.view = view;
  lines.steps = StepsFor(view);
  const double curveStep =
      kCurveStep / std::exp2(std::max(0.0, std::ceil(std::log2(view.Zoom()) - 1e-9)));
  for (int percent = 10; percent <= 100; percent += 10) {
    lines.humidityCurves.push_back(HumidityCurve(percent / 100.0, pressurePa, view, curveStep));
  }
  const auto [low, high] = DryBulbRange(view);
  for (const double t : MultiplesBetween(low, high, lines.steps.isotherm)) {
    ChartCurve isotherm = Isotherm(t, pressurePa, view);
    if (!isotherm.points.empty()) lines.isotherms.push_back(std::move(isotherm));
  }
  const double k = ChartMapping::kSkew;
  for (const double h : MultiplesBetween(view.bottom + k * view.left, view.Top() + k * view.Right(),
                                         lines.steps.isenthalp)) {
    ChartCurve isenthalp = Isenthalp(h, pressurePa, view, curveStep);
    if (!isenthalp.points.empty()) lines.isenthalps.push_back(std::move(isenthalp));
  }
  return lines;
}

}  // namespace nimbrel
