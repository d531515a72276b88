// SPDX-License-Identifier: MIT
#pragma once
// The fifteen lines of the result panel for one calculation: headings, the known values echoed
// after conversion, the derived values, each value as label + number + unit. Texts are UTF-8;
// their blanks are part of the layout (the panel's font draws ASCII at half the width of a Chinese
// character, so the blanks line the columns up).

#include <array>
#include <string>

#include "calc/solver.hpp"

namespace nimbrel {

inline constexpr int kReportLineCount = 15;

// Lines 0 to 14 of the report of `mode` for `state`. Numbers are written by FormatFixed with
// precision 8 and 2 decimals (3 for the specific volume); the relative humidity is shown × 100,
// the product taken in extended precision. Mode 4 has its own short layout and blank filler
// lines; the others echo the known values on lines 2 and 3 and derive from line 7 on. Never
// throws for a state the solver returned; a `mode` outside 0..7 throws std::out_of_range.
std::array<std::string, kReportLineCount> ReportLines(KnownConditionMode mode,
                                                      const MoistAirState& state);

// The pressure in use as the status bar and the chart show it: "大气压力 B = 101.325 kPa", in kPa
// with three decimals (FormatFixed precision 8).
std::string PressureText(double pressurePa);

// Whether a report of `mode` turns the panel's text green: every mode but 4, which leaves the
// colour as it was. A `mode` outside 0..7 throws std::out_of_range.
bool ReportTurnsGreen(KnownConditionMode mode);

}  // namespace nimbrel
