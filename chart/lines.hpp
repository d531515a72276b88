// SPDX-License-Identifier: MIT
#pragma once
// The lines of the h–d chart at one total pressure, in (d, h).

#include <vector>

#include "chart/mapping.hpp"

namespace nimbrel {

// One drawn line of the chart and the value it stands for.
struct ChartCurve {
  double value = 0;  // °C for an isotherm, a fraction for a humidity curve, kJ/kg for an isenthalp
  std::vector<RatioEnthalpy> points;  // in order of rising d; empty when nothing of it is drawn
};

// The lines of the chart at one pressure, inside the frame of ChartMapping. Isotherms and
// isenthalps end where they meet the saturation curve: the part beyond it is fog, where no state
// of unsaturated air lies.
struct ChartLines {
  std::vector<ChartCurve> isotherms;       // every whole °C from −20 to 50
  std::vector<ChartCurve> humidityCurves;  // 10 %, 20 %, … 100 %; the last is saturation
  std::vector<ChartCurve> isenthalps;      // every 5 kJ/kg that crosses the frame
};

// The chart's lines at total pressure `pressurePa`. A humidity curve ends where the relations
// cannot continue it: where the vapour pressure it needs reaches the total pressure (saturation
// is out of reach there, so the isotherms run on to the right edge). No pressure makes it throw a
// calculation error; at a pressure of 0 or below every humidity curve is empty.
ChartLines BuildChartLines(double pressurePa);

}  // namespace nimbrel
