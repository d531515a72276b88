// SPDX-License-Identifier: MIT
#pragma once
// The worksheet's columns as the table, the clipboard and the CSV file show them: their titles
// with units and each state's numbers written the way the report writes them.

#include <QList>
#include <QString>
#include <array>
#include <vector>

#include "worksheet/state.hpp"

namespace nimbrel {

enum WorksheetColumn : int {
  kNumberColumn,         // the row's place in the list, from 1
  kNameColumn,           // the name the user gave the state
  kDryBulbColumn,        // t, °C
  kRelHumidityColumn,    // φ, %
  kHumidityRatioColumn,  // d, g/kg dry air
  kEnthalpyColumn,       // h, kJ/kg dry air
  kWetBulbColumn,        // ts, °C
  kDewPointColumn,       // tl, °C
  kSpecVolumeColumn,     // v, m³/kg dry air
  kPressureColumn,       // B, kPa
  kWorksheetColumnCount
};

inline constexpr std::array<const char*, kWorksheetColumnCount> kWorksheetColumnTitles = {
    "No.",       "名称",    "t (°C)",  "φ (%)",     "d (g/kg)",
    "h (kJ/kg)", "ts (°C)", "tl (°C)", "v (m³/kg)", "B (kPa)"};

// The digits after the decimal mark that a number column shows: 3 for v and B, 2 for the others
// (as the report and the chart's title write them); -1 for No. and the name.
int WorksheetColumnDecimals(int column);

// What the t column shows for a state that cannot be computed now.
inline constexpr const char* kRefusedCellText = "无法计算";

// The text of `column` for `state` in row `row` (from 0): numbers by FormatFixed with precision
// 8 and the column's decimals, with the program's decimal mark; φ is the relative humidity × 100
// taken in extended precision, B the pressure / 1000. For a state that cannot be computed now
// the t column says kRefusedCellText and the other columns of values are empty. An empty string
// for a column out of range.
QString WorksheetCellText(const WorksheetState& state, int row, int column);

// The rows `rows` of `states` as the clipboard takes them: a header row with the column titles,
// then one line per row in list order (repeats and rows that do not exist ignored), cells
// separated by tabs, every line ending in "\n". Numbers as the table shows them.
QString WorksheetCopyText(const std::vector<WorksheetState>& states, const QList<int>& rows);

// How the chart window writes a state in its sentences and pickers: its number (row + 1) and its
// name ("3 C"), or the number alone.
QString StateCaption(const WorksheetState& state, int row);

}  // namespace nimbrel
