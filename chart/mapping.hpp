// SPDX-License-Identifier: MIT
#pragma once
// The h–d chart's plane: where a state of humidity ratio d and enthalpy h is drawn.

#include "chart/geometry.hpp"

namespace nimbrel {

// A point of the chart: humidity ratio and specific enthalpy.
struct RatioEnthalpy {
  double ratio = 0;     // d, g per kg dry air
  double enthalpy = 0;  // h, kJ per kg dry air
};

// The oblique h–d construction. Enthalpy is measured along an axis skewed against the d axis: a
// point's height on screen is proportional to the skewed enthalpy
//
//   e = h − kSkew·d                          (kJ/kg; d in g/kg)
//
// and its horizontal place to d:
//
//   x = left + s·d                           y = bottom − (s / kSkew)·(e − kBottomSkewedEnthalpy)
//
// with s the pixels per g/kg. A step Δd along a line of constant h moves s·Δd to the right and
// s·Δd down, so every isenthalp runs down-right at 45°, at 135° to the d axis. kSkew is 2.5
// kJ/kg per g/kg, the latent heat of the vapour in a gram: with it the 0 °C isotherm
// (h = 2.5·d) is level and the warmer ones rise gently to the right as on a printed chart, and
// since both axes share s the chart keeps its shape at every window size.
//
// The chart spans d from 0 to kMaxRatio, and vertically from the −20 °C isotherm at d = 0 to the
// 50 °C isotherm at d = kMaxRatio (the highest point of that isotherm in the frame).
class ChartMapping {
 public:
  static constexpr double kMaxRatio = 40.0;     // g/kg
  static constexpr double kMinDryBulb = -20.0;  // °C
  static constexpr double kMaxDryBulb = 50.0;   // °C
  static constexpr double kSkew = 2.5;          // kJ/kg per g/kg
  // The skewed enthalpy (kJ/kg) of the frame's bottom and top edges.
  static double BottomSkewedEnthalpy();
  static double TopSkewedEnthalpy();
  // The skewed enthalpy e = h − kSkew·d of a point, which sets its height.
  static double Skewed(const RatioEnthalpy& point) { return point.enthalpy - kSkew * point.ratio; }

  // The largest chart of this shape that fits in `area` (pixels), centred in it, its width a
  // whole number of pixels and at least one.
  explicit ChartMapping(const PlaneRect& area);

  // The frame of the chart: d = 0 on its left edge, d = kMaxRatio on its right.
  PlaneRect PlotRect() const { return plot_; }
  // Pixels per g/kg along d.
  double PixelsPerRatio() const { return scale_; }

  // The place of (d, h) on the plane. Values beyond ±1e9 are taken as ±1e9 first, so every state
  // has a finite place (far outside the frame).
  PlanePoint ToPlane(double ratio, double enthalpy) const;
  PlanePoint ToPlane(const RatioEnthalpy& point) const {
    return ToPlane(point.ratio, point.enthalpy);
  }
  // The (d, h) at a point of the plane; the exact inverse of ToPlane.
  RatioEnthalpy FromPlane(PlanePoint point) const;

 private:
  PlaneRect plot_;
  double scale_ = 1;  // pixels per g/kg
};

}  // namespace nimbrel
