// SPDX-License-Identifier: MIT
#pragma once
// A system design as one table for a spreadsheet (复制设计, 导出设计表…): its name, its states
// (W and N, then its chain) with a row of quantities and a row of units, then its load table.
// Text only: the clipboard takes it tab-separated, a file as CSV that Excel opens with its
// Chinese intact.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "worksheet/project.hpp"
#include "worksheet/state.hpp"

namespace nimbrel {

// The table's rows, each a list of cells, for the design `chain` of `states`, named by `names`
// (DesignName): a row "设计" and the name, a row "系统" and its kind (SystemDesignTitle), an
// empty row; "状态" and the quantities t, φ, d, h, ts, tl, v, B, then their units (°C, %, g/kg,
// kJ/kg, °C, °C, m³/kg, kPa) under them; a row per state, W, N and the chain's in list order,
// named as the list names them, its figures as the list shows them (WorksheetCellText) but with
// `decimalMark`; an empty row; then the load table with its header "项目, 数值, 单位"
// (DesignLoadRows, "—" for a part the design does not have). Empty when `states` holds no state of
// `chain`. A refused state shows kRefusedCellText under t and nothing else; with W or N gone, or
// the design refused, the loads are left out.
std::vector<QStringList> DesignTableRows(const std::vector<WorksheetState>& states,
                                         const DesignNames& names, std::uint64_t chain,
                                         char decimalMark);

// The rows as the clipboard takes them: cells separated by tabs, every line ending in "\n",
// numbers with the program's decimal mark. A tab or line break inside a cell (a name never has
// one) would not survive; names are one line by construction.
QString DesignTableTsv(const std::vector<WorksheetState>& states, const DesignNames& names,
                       std::uint64_t chain);

// The rows as CSV: UTF-8 with a byte-order mark, so that Excel reads the Chinese; commas between
// cells, CR LF after each row, numbers always with "."; a cell with a comma, a quote or a line
// break in quotes, its quotes doubled. A text cell that begins with =, +, -, @, a tab or a CR,
// which a spreadsheet would take for a formula, gets a leading apostrophe: the design's name and
// kind and every row's first cell (a state's name, a load's item) always, another cell unless it
// is a number (a negative temperature stays a number).
QByteArray DesignTableCsv(const std::vector<WorksheetState>& states, const DesignNames& names,
                          std::uint64_t chain);

}  // namespace nimbrel
