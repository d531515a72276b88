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

}  // namespace

double ChartMapping::BottomSkewedEnthalpy() {
  static const double value = EnthalpyFromRatio(kMinDryBulb, 0.0);
  return value;
}

double ChartMapping::TopSkewedEnthalpy() {
  static const double value =
      EnthalpyFromRatio(kMaxDryBulb, kMaxRatio / 1000.0) - kSkew * kMaxRatio;
  return value;
}

ChartMapping::ChartMapping(const PlaneRect& area) {
  // Height over width of the frame: both directions share the pixels per g/kg, the vertical one
  // divided by the skew.
  const double shape = (TopSkewedEnthalpy() - BottomSkewedEnthalpy()) / (kSkew * kMaxRatio);
  const double fit = std::min(area.width, area.height / shape);
  const double width = std::max(1.0, std::floor(fit));
  const double height = width * shape;
  scale_ = width / kMaxRatio;
  plot_ = PlaneRect{area.left + std::round(std::max(0.0, area.width - width) / 2),
                    area.top + std::round(std::max(0.0, area.height - height) / 2), width, height};
}

PlanePoint ChartMapping::ToPlane(double ratio, double enthalpy) const {
  const long double d = ratio;
  const long double skewed = enthalpy - static_cast<long double>(kSkew) * d;
  const long double x = plot_.left + scale_ * d;
  const long double y = plot_.Bottom() - scale_ / kSkew * (skewed - BottomSkewedEnthalpy());
  return {static_cast<double>(std::clamp(x, -kFarOff, kFarOff)),
          static_cast<double>(std::clamp(y, -kFarOff, kFarOff))};
}

RatioEnthalpy ChartMapping::FromPlane(PlanePoint point) const {
  const double d = (point.x - plot_.left) / scale_;
  const double skewed = (plot_.Bottom() - point.y) * kSkew / scale_ + BottomSkewedEnthalpy();
  return {d, skewed + kSkew * d};
}

}  // namespace nimbrel
