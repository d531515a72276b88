// SPDX-License-Identifier: MIT
#pragma once
// The lines of the h–d chart at one total pressure, in (d, h), for the part of the chart in view.

#include <vector>

#include "chart/mapping.hpp"

namespace nimbrel {

// One drawn line of the chart and the value it stands for.
struct ChartCurve {
  double value = 0;  // °C for an isotherm, a fraction for a humidity curve, kJ/kg for an isenthalp
  std::vector<RatioEnthalpy> points;  // in order of rising d; empty when nothing of it is drawn
};

// How closely the lines of a view are drawn and labelled. The full chart draws every °C and every
// 5 kJ/kg and labels every fifth °C, every 10 kJ/kg and every 5 g/kg; a view zoomed in draws and
// labels more closely, so a frame of any zoom holds about as many lines. Each label step is a
// whole multiple of its line step.
struct ChartSteps {
  double isotherm = 1;         // °C between isotherms
  double isothermLabel = 5;    // °C between labelled (and stronger) isotherms
  double isenthalp = 5;        // kJ/kg between isenthalps
  double isenthalpLabel = 10;  // kJ/kg between labelled (and stronger) isenthalps
  double ratio = 1;            // g/kg between the ticks below the frame
  double ratioLabel = 5;       // g/kg between the numbers below the frame
};

// The steps for `view`, by its zoom: below 2 the full chart's, then finer at 2, 5 and 10.
ChartSteps StepsFor(const ChartView& view);

// Whether `value` is a whole multiple of `step` (to a millionth of the step).
bool IsMultipleOf(double value, double step);
// The multiples of `step` from `low` to `high` (ends included, to a billionth of the step), each
// made as step · k for a whole k, so that a value is the same double wherever it is made.
std::vector<double> MultiplesBetween(double low, double high, double step);

// The lines of the chart at one pressure inside the frame of `view`. Isotherms and isenthalps end
// where they meet the saturation curve: the part beyond it is fog, where no state of unsaturated
// air lies. A line with no part in the view is left out.
struct ChartLines {
  ChartView view;                          // the part of the chart they were built for
  ChartSteps steps;                        // StepsFor(view)
  std::vector<ChartCurve> isotherms;       // every steps.isotherm °C from −40 to 50, rising
  std::vector<ChartCurve> humidityCurves;  // 10 %, 20 %, … 100 %; the last is saturation
  std::vector<ChartCurve> isenthalps;      // every steps.isenthalp kJ/kg that crosses the frame
};

// The chart's lines at total pressure `pressurePa` in `view` (the full chart when not given). A
// humidity curve is the stretch from where it enters the frame to where it leaves, and ends where
// the relations cannot continue it: where the vapour pressure it needs reaches the total pressure
// (saturation is out of reach there, so the isotherms run on to the frame's edge); every curve of
// the ten is listed, empty when nothing of it is in view. No pressure makes it throw a
// calculation error; at a pressure of 0 or below every humidity curve is empty.
ChartLines BuildChartLines(double pressurePa, const ChartView& view = ChartView::Full());

}  // namespace nimbrel
