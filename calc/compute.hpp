// SPDX-License-Identifier: MIT
#pragma once
// The compute command without its window: from the mode index and the two entry texts to the
// fifteen report lines, the colour decision and the state to plot; and the pressure entry's
// reading of its text.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "calc/report.hpp"

namespace nimbrel {

struct ComputeResult {
  bool changes = false;     // false: the mode index was not a mode, nothing is to change
  bool turnsGreen = false;  // the panel's text turns green (every mode but 4)
  std::array<std::string, kReportLineCount> lines;
  // The state the lines show, to be plotted; empty in mode 4, which finds a wet bulb alone and
  // no state of the air.
  std::optional<MoistAirState> state;
  // The values as read, in the solver's order (SolveKnownCondition's first and second): what the
  // state is computed from again.
  double first = 0;
  double second = 0;
};

// The pressure entry's text, in kPa, as the total pressure in Pa: the text read as an entry text
// (ParseNumberText), multiplied by 1000 in the extended format and stored once as a double, so
// "101.325" gives exactly 101325. Throws EConvertError for a text that is not a number, EOverflow
// for a pressure beyond the double range, and EImpossibleState (kPressureEntryNotPositiveText)
// for a pressure of 0 or below, which holds no air. Clears the floating-point flags first: it is
// a command of its own.
double PressureFromKPaText(std::string_view kPaText);

// Converts the entry texts that `modeIndex` reads (edit1 then edit2; mode 7 edit2 first; mode 4
// edit1 only), each to a double at once, and solves at `pressure` (Pa). A mode index outside 0..7
// returns changes == false. Throws EConvertError for a text that is not a number, EOverflow for
// one beyond the double range (in both cases later texts are not read), and the solver's faults.
// Everything is computed before it returns, so a caller that gets an error has changed nothing.
// Clears the floating-point flags once before it starts, so a fault is named by this command's
// arithmetic alone.
ComputeResult ComputeReport(int modeIndex, std::string_view edit1, std::string_view edit2,
                            double pressure);

}  // namespace nimbrel
