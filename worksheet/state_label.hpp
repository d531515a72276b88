// SPDX-License-Identifier: MIT
#pragma once
// How the chart window names a state wherever it refers to one (the pickers, the tabs' 起点 and
// 终点 and their headings): by what it is, never by its place in the list, which changes when a
// row above it is removed.

#include <QString>
#include <vector>

#include "worksheet/project.hpp"
#include "worksheet/state.hpp"

namespace nimbrel {

// What a state without a name is called.
inline constexpr const char* kUnnamedStateText = "未命名";

// The state in `row` of `states`: its name (kUnnamedStateText when it has none), its dry bulb to
// one decimal and its relative humidity in percent rounded to a whole number, with the program's
// decimal mark: "C · 27.5 °C 57 %"; a state that cannot be computed now "C · 无法计算". A state
// of a system design is led by the design's name (DesignName with `names`):
// "夏季一次回风 1 · C · 27.5 °C 57 %", unless `withDesign` is false (where the design is named
// once for all its states). An empty string for a row that does not exist.
QString StateLabel(const std::vector<WorksheetState>& states, const DesignNames& names, int row,
                   bool withDesign = true);

}  // namespace nimbrel
