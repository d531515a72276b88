// SPDX-License-Identifier: MIT
#include "chart/reach.hpp"

#include "calc/number_text.hpp"
#include "faults/errors.hpp"

namespace nimbrel {

bool ChartDrawsPressure(double pressurePa) {
  return pressurePa >= kChartLowestPressurePa && pressurePa <= kChartHighestPressurePa;
}

std::string PressureBeyondChartText(double pressurePa) {
  std::string text = kPressureBeyondChartText;
  // The template holds a single "%1", so `at` is its position; replace swaps those two characters
  // for the pressure written to six significant digits, leaving the rest of the sentence as is.
  const std::string::size_type at = text.find("%1");
  return text.replace(at, 2, FormatGeneral(pressurePa, 6));
}

void RequireChartPressure(double pressurePa) {
  if (!ChartDrawsPressure(pressurePa)) throw EImpossibleState(PressureBeyondChartText(pressurePa));
}

}  // namespace nimbrel
