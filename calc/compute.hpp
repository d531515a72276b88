#pragma once
// The compute command without its window: from the mode index and the two entry texts to the
// fifteen report lines and the colour decision.

#include <array>
#include <string>
#include <string_view>

#include "calc/report.hpp"

namespace nimbrel {

struct ComputeResult {
  bool changes = false;     // false: the mode index was not a mode, nothing is to change
  bool turnsGreen = false;  // the panel's text turns green (every mode but 4)
  std::array<std::string, kReportLineCount> lines;
  MoistAirState state;      // the state the lines show (in mode 4 only enthalpy and wet bulb)
};

// Converts the entry texts that `modeIndex` reads (edit1 then edit2; mode 7 edit2 first; mode 4
// edit1 only), each to a double at once, and solves at `pressure` (Pa). A mode index outside 0..7
// returns changes == false. Throws EConvertError for a text that is not a number, EOverflow for
// one beyond the double range (in both cases later texts are not read), and the solver's faults.
// Everything is computed before it returns, so a caller that gets an error has changed nothing.
ComputeResult ComputeReport(int modeIndex, std::string_view edit1, std::string_view edit2,
                            double pressure);

}  // namespace nimbrel
