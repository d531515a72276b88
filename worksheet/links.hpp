// SPDX-License-Identifier: MIT
#pragma once
// The processes of a worksheet: the lines the chart draws between its states, and the process
// that the chart window's tool panel describes for the rows chosen in the state list.

#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "chart/links.hpp"
#include "worksheet/state.hpp"

namespace nimbrel {

// The lines between the worksheet's states, as the chart draws them:
//   - the two states chosen in the list (exactly two rows in `selectedRows`, in the order they
//     were chosen), first, as a Chosen link from the first chosen to the second;
//   - for each state found on an ε line, an EpsilonLine link from the state the line goes
//     through, written with the ε it was drawn with;
//   - for each mixed state, a MixParent link from each of its two streams, without a text;
//   - for each state a process step made, a Process link from its start, written with the step's
//     name: 加热 or 冷却 (by the way the dry bulb went), 冷却除湿, 蒸汽加湿, 喷水加湿, 蒸发冷却 or
//     热回收; and for heat recovery a MixParent link from the exhaust air, without a text;
//   - for each state of a system design, the lines into it (DesignStepsInto, designs.hpp): a
//     MixParent link from each stream of a mix, a Process link from the state before a coil,
//     heater, humidifier or reheat, without a text; and from the design's supply state to its room
//     state, an EpsilonLine link, the room's ε line, written with its ε;
// Lines come only from recipes: a computed state, made from values typed, is joined to nothing.
// A link to a state that has been removed, and any link of a state that cannot be computed now
// (WorksheetState::refusal), is left out. A link's text is its heat-moisture ratio
// as HeatMoistureRatioLabel writes it ("ε = 12500"), taken from its first state to its second
// (for the chosen pair, as ShownHeatMoistureRatio takes it);
// a line that repeats the chosen pair, and a pair with no ε (the same h and d), has none. The
// links of states further down the list come first within each kind, so that where the chart has
// no room for every text the newest steps keep theirs.
std::vector<ChartLink> WorksheetLinks(const std::vector<WorksheetState>& states,
                                      const QList<int>& selectedRows);

// The smallest change of humidity ratio the state list shows, which writes d with two decimals.
inline constexpr double kShownRatioChange = 0.005;  // g per kg dry air

// ε of the process from `from` to `to` (kJ/kg) as the chart and the panel write it: that of
// HeatMoistureRatio, except that a process whose humidity ratio changes by less than
// kShownRatioChange while its enthalpy changes is taken as sensible, +∞ or −∞ with the sign of
// the enthalpy change. A state heated from another by typing its shown d back (4.71) differs from
// it in d by a rounding, and would otherwise be written with an ε of tens of millions. Throws as
// HeatMoistureRatio does.
double ShownHeatMoistureRatio(const MoistAirState& from, const MoistAirState& to);

// For a process that ShownHeatMoistureRatio takes as sensible although its ε is finite, the
// sentence that gives the exact figure (for a tooltip): "由两个状态的数值算得 ε = −31123897
// kJ/kg；含湿量之差小于列表显示的 0.005 g/kg，按显热过程记为 ε = −∞。". Empty for any other
// process, and for two states that make no process.
QString ExactHeatMoistureRatioTip(const MoistAirState& from, const MoistAirState& to);

// The two rows of the process the panel describes, from `from` to `to`.
struct ProcessRows {
  int from = 0;
  int to = 0;
  friend bool operator==(const ProcessRows&, const ProcessRows&) = default;
};

// Which process the panel describes for the rows selected in the list (in the order they were
// chosen):
//   - two rows: from the first chosen to the second;
//   - one row: the step that led to it: from the state its ε line goes through for a state on an
//     ε line, from its start for a state a process step made (the outdoor air for heat recovery),
//     from the state before it for a state of a system design that a coil, heater, humidifier or
//     reheat made; none for a computed state (typed, not made from another) or a mixed state (it
//     has two streams);
//   - none selected: the same for the last state of the list;
//   - more than two: none.
std::optional<ProcessRows> ChosenProcess(const std::vector<WorksheetState>& states,
                                         const QList<int>& selectedRows);

}  // namespace nimbrel
