// SPDX-License-Identifier: MIT
#include "calc/compute.hpp"

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "faults/fp_fault.hpp"

namespace nimbrel {
namespace {

// Parses in the extended format, then rounds once to a double, where a value beyond the double
// range throws EOverflow.
double EntryValue(std::string_view text) { return StoreAsDouble(ParseNumberText(text)); }

}  // namespace

double PressureFromKPaText(std::string_view kPaText) {
  ClearFloatingPointFlags();
  // Scaling to Pa happens before the one rounding to double, so "101.325" gives exactly 101325.
  const double pressurePa = StoreAsDouble(ParseNumberText(kPaText) * 1000.0L);
  if (!(pressurePa > 0)) throw EImpossibleState(kPressureEntryNotPositiveText);
  return pressurePa;
}

ComputeResult ComputeReport(int modeIndex, std::string_view edit1, std::string_view edit2,
                            double pressure) {
  ComputeResult result;
  // Returns before clearing the flags, with changes false.
  if (!IsKnownConditionMode(modeIndex)) return result;
  const auto mode = static_cast<KnownConditionMode>(modeIndex);
  ClearFloatingPointFlags();

  double first = 0;
  double second = 0;
  switch (mode) {
    case EnthalpyOnly:
      // One value; the hidden second field holds a blank and is never read.
      first = EntryValue(edit1);
      break;
    case DewPointSatHumidity:
      // This mode converts edit2 first, so when both texts are bad, edit2's error is the one
      // thrown.
      second = EntryValue(edit2);
      first = EntryValue(edit1);
      break;
    default:
      first = EntryValue(edit1);
      second = EntryValue(edit2);
      break;
  }
  const MoistAirState state = SolveKnownCondition(mode, first, second, pressure);
  result.lines = ReportLines(mode, state);
  result.turnsGreen = ReportTurnsGreen(mode);
  result.changes = true;
  result.first = first;
  result.second = second;
  // Enthalpy-only finds a wet bulb alone, so no state is given to plot.
  if (mode != EnthalpyOnly) result.state = state;
  return result;
}

}  // namespace nimbrel
