// SPDX-License-Identifier: MIT
#include "chart/mapping.hpp"

#include <algorithm>
#include <cmath>

#include "psychro/psychro.hpp"

namespace nimbrel {
namespace {

// Beyond this many pixels a place only says "far off the chart". A state's (d, h) is mapped in
// the extended format, where no double overflows, and then held to this bound: the plane stays
// finite and the floating-point flags, which the relations read to name a fault, stay untouched.
constexpr long double kFarOff = 1e9L;

// The view of `width` g/kg centred on (d, e).
ChartView Centred(double ratio, double skewed, double width) {
  ChartView view{0, 0, width};
  view.left = ratio - width / 2;
  view.bottom = skewed - view.Height() / 2;
  return view;
}

}  // namespace

double ChartView::Height() const { return width * ChartMapping::kSkew * ChartMapping::Shape(); }

double ChartView::Zoom() const { return ChartMapping::kMaxRatio / width; }

ChartView ChartView::Full() {
  return {0, ChartMapping::BottomSkewedEnthalpy(), ChartMapping::kMaxRatio};
}

double ChartMapping::BottomSkewedEnthalpy() {
  static const double value = EnthalpyFromRatio(kMinDryBulb, 0.0);
  return value;
}

double ChartMapping::TopSkewedEnthalpy() {
  static const double value =
      EnthalpyFromRatio(kMaxDryBulb, kMaxRatio / 1000.0) - kSkew * kMaxRatio;
  return value;
}

double ChartMapping::Shape() {
  // Height over width of the frame: both directions share the pixels per g/kg, the vertical one
  // divided by the skew.
  static const double value = (TopSkewedEnthalpy() - BottomSkewedEnthalpy()) / (kSkew * kMaxRatio);
  return value;
}

ChartMapping::ChartMapping(const PlaneRect& area) : ChartMapping(area, ChartView::Full()) {}

ChartMapping::ChartMapping(const PlaneRect& area, const ChartView& view) : view_(view) {
  const double shape = Shape();
  const double fit = std::min(area.width, area.height / shape);
  const double width = std::max(1.0, std::floor(fit));
  const double height = width * shape;
  scale_ = width / view_.width;
  plot_ = PlaneRect{area.left + std::round(std::max(0.0, area.width - width) / 2),
                    area.top + std::round(std::max(0.0, area.height - height) / 2), width, height};
}

PlanePoint ChartMapping::ToPlane(double ratio, double enthalpy) const {
  const long double d = ratio;
  const long double skewed = enthalpy - static_cast<long double>(kSkew) * d;
  const long double x = plot_.left + scale_ * (d - view_.left);
  const long double y = plot_.Bottom() - scale_ / kSkew * (skewed - view_.bottom);
  return {static_cast<double>(std::clamp(x, -kFarOff, kFarOff)),
          static_cast<double>(std::clamp(y, -kFarOff, kFarOff))};
}

RatioEnthalpy ChartMapping::FromPlane(PlanePoint point) const {
  const double d = (point.x - plot_.left) / scale_ + view_.left;
  const double skewed = (plot_.Bottom() - point.y) * kSkew / scale_ + view_.bottom;
  return {d, skewed + kSkew * d};
}

ChartView ClampView(const ChartView& view) {
  if (!std::isfinite(view.left) || !std::isfinite(view.bottom) || !std::isfinite(view.width)) {
    return ChartView::Full();
  }
  const ChartView full = ChartView::Full();
  ChartView v = view;
  v.width = std::clamp(v.width, kMinViewWidth, ChartMapping::kMaxRatio);
  v.left = std::clamp(v.left, full.left, full.Right() - v.width);
  v.bottom = std::clamp(v.bottom, full.bottom, full.Top() - v.Height());
  return v;
}

ChartView ZoomView(const ChartView& view, const RatioEnthalpy& about, double factor) {
  // The point keeps its fraction of the way across the frame in both directions.
  const double skewed = ChartMapping::Skewed(about);
  ChartView v = view;
  v.width = view.width / factor;
  v.left = about.ratio - (about.ratio - view.left) / factor;
  v.bottom = skewed - (skewed - view.bottom) / factor;
  return ClampView(v);
}

ChartView PanView(const ChartView& view, double ratio, double skewed) {
  return ClampView({view.left + ratio, view.bottom + skewed, view.width});
}

ChartView FitView(const std::vector<RatioEnthalpy>& points, double margin) {
  if (points.empty()) return ChartView::Full();
  double left = points.front().ratio;
  double right = left;
  double bottom = ChartMapping::Skewed(points.front());
  double top = bottom;
  for (const RatioEnthalpy& p : points) {
    left = std::min(left, p.ratio);
    right = std::max(right, p.ratio);
    bottom = std::min(bottom, ChartMapping::Skewed(p));
    top = std::max(top, ChartMapping::Skewed(p));
  }
  // The skewed enthalpy per g/kg of width in a view of the chart's shape.
  const double heightPerWidth = ChartMapping::kSkew * ChartMapping::Shape();
  const double leastWidth = kMinViewWidth / 10;
  const double width = std::max((right - left) * (1 + 2 * margin) + leastWidth,
                                (top - bottom) * (1 + 2 * margin) / heightPerWidth + leastWidth);
  return ClampView(Centred((left + right) / 2, (bottom + top) / 2, width));
}

}  // namespace nimbrel
