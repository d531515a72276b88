// SPDX-License-Identifier: MIT
#pragma once
// The h–d chart's plane: where a state of humidity ratio d and enthalpy h is drawn, and which
// part of the chart the frame shows (zoomed and moved).

#include <vector>

#include "chart/geometry.hpp"

namespace nimbrel {

// A point of the chart: humidity ratio and specific enthalpy.
struct RatioEnthalpy {
  double ratio = 0;     // d, g per kg dry air
  double enthalpy = 0;  // h, kJ per kg dry air
};

// The part of the chart the frame shows: humidity ratios from `left` to left + width (g/kg) and
// skewed enthalpies (below) from `bottom` to bottom + Height() (kJ/kg). Every view has the full
// chart's shape, so a chart zoomed in or out keeps its angles: the height follows from the width.
struct ChartView {
  double left = 0;    // g/kg
  double bottom = 0;  // kJ/kg, skewed
  double width = 0;   // g/kg

  double Right() const { return left + width; }
  double Height() const;  // kJ/kg, skewed: width · kSkew · ChartMapping::Shape()
  double Top() const { return bottom + Height(); }
  // How many times the full chart's width this view's is: 1 for the full chart.
  double Zoom() const;
  // The whole chart: d from 0 to kMaxRatio, the −40 °C isotherm at d = 0 to the 50 °C isotherm
  // at kMaxRatio.
  static ChartView Full();

  friend bool operator==(const ChartView&, const ChartView&) = default;
};

// The oblique h–d construction. Enthalpy is measured along an axis skewed against the d axis: a
// point's height on screen is proportional to the skewed enthalpy
//
//   e = h − kSkew·d                          (kJ/kg; d in g/kg)
//
// and its horizontal place to d:
//
//   x = left + s·(d − view.left)             y = bottom − (s / kSkew)·(e − view.bottom)
//
// with s the pixels per g/kg. A step Δd along a line of constant h moves s·Δd to the right and
// s·Δd down, so every isenthalp runs down-right at 45°, at 135° to the d axis. kSkew is 2.5
// kJ/kg per g/kg, the latent heat of the vapour in a gram: with it the 0 °C isotherm
// (h = 2.5·d) is level and the warmer ones rise gently to the right as on a printed chart, and
// since both axes share s the chart keeps its shape at every window size and zoom.
//
// The full chart spans d from 0 to kMaxRatio, and vertically from the −40 °C isotherm at d = 0
// (northern winter designs) to the 50 °C isotherm at d = kMaxRatio (the highest point of that
// isotherm in the frame). A view (ChartView) shows a part of it in the same frame.
class ChartMapping {
 public:
  static constexpr double kMaxRatio = 40.0;     // g/kg
  static constexpr double kMinDryBulb = -40.0;  // °C
  static constexpr double kMaxDryBulb = 50.0;   // °C
  static constexpr double kSkew = 2.5;          // kJ/kg per g/kg
  // The skewed enthalpy (kJ/kg) of the full chart's bottom and top edges.
  static double BottomSkewedEnthalpy();
  static double TopSkewedEnthalpy();
  // The frame's height over its width, in pixels, at every view.
  static double Shape();
  // The skewed enthalpy e = h − kSkew·d of a point, which sets its height.
  static double Skewed(const RatioEnthalpy& point) { return point.enthalpy - kSkew * point.ratio; }

  // The largest frame of the chart's shape that fits in `area` (pixels), centred in it, its width
  // a whole number of pixels and at least one, showing `view` (the full chart when not given).
  explicit ChartMapping(const PlaneRect& area);
  ChartMapping(const PlaneRect& area, const ChartView& view);

  // The frame: d = view.left on its left edge, d = view.Right() on its right.
  PlaneRect PlotRect() const { return plot_; }
  // The part of the chart the frame shows.
  const ChartView& View() const { return view_; }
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
  ChartView view_;
  double scale_ = 1;  // pixels per g/kg
};

// The narrowest view, g/kg: twenty times closer than the full chart, a few kelvin across.
inline constexpr double kMinViewWidth = 2.0;

// `view` as the chart can show it: its width held between kMinViewWidth and kMaxRatio, then
// moved (not cut) to lie inside the full chart. A view with a number that is not finite is the
// full chart.
ChartView ClampView(const ChartView& view);

// `view` zoomed `factor` times closer (below 1: farther) about the point `about`, which keeps its
// place in the frame; then clamped (ClampView), which at the limits may move it.
ChartView ZoomView(const ChartView& view, const RatioEnthalpy& about, double factor);

// `view` moved by `ratio` g/kg to the right and `skewed` kJ/kg (skewed enthalpy) up, clamped.
ChartView PanView(const ChartView& view, double ratio, double skewed);

// The closest view that shows every one of `points` with room around it: `margin` times their
// span on each side in each direction, plus a tenth of the narrowest view's width so that a single
// point has room too; centred on them and clamped. No points: the full chart.
ChartView FitView(const std::vector<RatioEnthalpy>& points, double margin);

}  // namespace nimbrel
