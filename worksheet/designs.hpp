// SPDX-License-Identifier: MIT
#pragma once
// System designs in the worksheet: a design's chain of states worked from its recipe
// (DesignOrigin, state.hpp) through process/systems.hpp, the lines between its states, its
// processes and its loads, as the chart window draws, lists, copies and reports them.
//
// A design keeps the inputs the engineer typed: Q in kW, W in kg/h, the fresh air as a fraction
// or a volume, Δt₀ or 露点送风, φ_L, the humidifier and, in winter, G. Every state of its chain
// holds them all and runs the whole design from the outdoor and room states it names, so an edit
// of W, N or an input moves the whole chain.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "chart/links.hpp"
#include "worksheet/project.hpp"
#include "worksheet/state.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

// A fresh-air volume that is no volume, and one state as both W and N. The design's own refusals
// are in process/systems.hpp.
inline constexpr const char* kFreshAirVolumeText = "新风量必须大于0：请输入新风量（m³/h）";
inline constexpr const char* kDesignSameStateText = "室外状态 W 与室内状态 N 须是两个不同的状态。";
// A design whose W or N was taken out of the list.
inline constexpr const char* kDesignParentGoneText =
    "设计所依据的室外状态 W 或室内状态 N 已不在列表中，无法计算负荷。";

// The design as the chart window names it: "一次回风（夏季）", "二次回风（夏季）",
// "一次回风（冬季）".
QString SystemDesignTitle(SystemDesign design);
// The system designs of `states` by their chain (DesignOrigin::chain), in the order their first
// states stand in the list.
std::vector<std::uint64_t> DesignChains(const std::vector<WorksheetState>& states);
// The name a design goes by until the engineer names it: its season and kind with its number
// among the designs of that kind in the list ("夏季一次回风 1", "夏季一次回风 2", "冬季一次回风
// 1"); an empty string for a chain `states` does not hold.
QString DefaultDesignName(const std::vector<WorksheetState>& states, std::uint64_t chain);
// The name of the design `chain`: the one in `names`, when it is there and not blank, else
// DefaultDesignName.
QString DesignName(const std::vector<WorksheetState>& states, const DesignNames& names,
                   std::uint64_t chain);
// The textbooks' letter of a point: W, N, C, L, O, M.
QString DesignPointName(DesignPoint point);

// A design worked from its inputs: every point of it and its loads, with the signs and units of
// process/systems.hpp. Points a design does not have hold the state that stands in for them there:
// L = O for 露点送风 and for steam, M = C for a winter mix that needs no first heater.
struct DesignOutcome {
  MoistAirState outdoor;          // W
  MoistAirState room;             // N
  MoistAirState mix;              // C
  MoistAirState coilLeaving;      // L
  MoistAirState supply;           // O
  MoistAirState heated;           // M (winter; summer: C)
  double epsilon = 0;             // ε of the room, kJ/kg
  double freshAirFraction = 0;    // x as the design took it
  double supplyMassKgPerS = 0;    // G
  double supplyVolumeM3PerH = 0;  // G·v_O·3600
  double coilMassKgPerS = 0;  // through the coil: G_L for 二次回风, else G (summer), 0 (winter)
  double secondReturnMassKgPerS = 0;  // 二次回风: G − G_L; else 0
  double coilKw = 0;                  // summer
  double reheatKw = 0;
  double heaterKw = 0;          // winter, the first heater
  double humidifierKgPerS = 0;  // winter, water or steam
  double freshAirKw = 0;
  double condensateKgPerS = 0;  // summer
  double roomCheckKw = 0;       // G·(h_N − h_O), which equals Q
};

// Runs the design of `origin` on the outdoor state W and the room state N at pressure p (Pa),
// through PrimaryReturnSummer, SecondaryReturnSummer or PrimaryReturnWinter, with W = kg/h / 3600.
// A fresh-air volume V (m³/h, of outdoor air) becomes x = V / (3600·v_W·G): G does not depend on x
// in these designs (a summer design's G is the one the design gives for the same room, loads and
// supply with x = 1 and the room air as the outdoor air, which no mix can refuse; a winter
// design's is typed). Throws what the design throws (EImpossibleState with its Chinese message,
// the floating-point faults), and EImpossibleState (kFreshAirVolumeText) for V not above 0.
DesignOutcome RunDesign(const DesignOrigin& origin, const MoistAirState& outdoor,
                        const MoistAirState& room, double p);

// The states a new design adds to the worksheet (for AddDerivedStates): one per point of
// DesignChain, its state from RunDesign at the outdoor state's pressure, named by its letter, with
// `origin`'s inputs for its recipe, naming `outdoor` and `room` and the chain `chain` (the id the
// first of them will get: Worksheet::NextId). Throws what RunDesign throws, and EImpossibleState:
// kDesignSameStateText for one state as W and N, kMixPressureMismatchText (recipes.hpp) for two
// at different pressures.
std::vector<Worksheet::NewState> NewDesignStates(DesignOrigin origin, const WorksheetState& outdoor,
                                                 const WorksheetState& room, std::uint64_t chain);

// The state of `point` in `outcome`.
const MoistAirState& DesignPointState(const DesignOutcome& outcome, DesignPoint point);

// The points a design with `origin`'s inputs adds to the worksheet, in their order: C, L, O for
// 一次回风 with Δt₀ and for 二次回风; C, L for 露点送风 (L is the supply state); C, M, L, O for a
// winter spray; C, M, O for steam.
std::vector<DesignPoint> DesignChain(const DesignOrigin& origin);
// The point of the chain that is supplied to the room: O, or L for 露点送风.
DesignPoint DesignSupplyPoint(const DesignOrigin& origin);

// A line into a point of the chain: the point it comes from and how it is drawn (a mix from each
// of its streams, a coil, heater, humidifier or reheat from the state before it).
struct DesignStep {
  DesignPoint from = DesignPoint::Mix;
  ChartLinkKind kind = ChartLinkKind::Process;
};
// The lines into `point` of the chain of `origin`.
std::vector<DesignStep> DesignStepsInto(const DesignOrigin& origin, DesignPoint point);

// Where the states of the designs in a list are: W and N by their ids, a chain's own points by
// their chain and role. Built once for a list, for many look-ups.
class DesignRows {
 public:
  explicit DesignRows(const std::vector<WorksheetState>& states);
  // The row of `point` of the design of `origin`, or -1 when the list holds no such state.
  int Row(const DesignOrigin& origin, DesignPoint point) const;

 private:
  std::unordered_map<std::uint64_t, int> byId_;
  std::unordered_map<std::uint64_t, int> byChainPoint_;
};

// The rows of the states of the design `chain` (DesignOrigin::chain), ascending.
std::vector<int> DesignChainRows(const std::vector<WorksheetState>& states, std::uint64_t chain);

// One process of a design, from one point to the next, as the report lists it.
struct DesignProcess {
  QString name;  // "冷却除湿", …
  DesignPoint from = DesignPoint::Mix;
  DesignPoint to = DesignPoint::Mix;
  double deltaH = 0;              // h_to − h_from, kJ/kg
  std::optional<double> epsilon;  // of the process; none when both points share h and d
  // The process's load as the load table gives it ("35.992 kW", "11.81 kg/h"), or empty.
  QString load;
};
// The processes of the design, in the order the air passes them: the mix of outdoor and return
// air, the coil or the first heater, the humidifier, the reheat or the second mix, and the supply
// into the room (its load Q). Numbers with the program's decimal mark.
std::vector<DesignProcess> DesignProcesses(const DesignOrigin& origin,
                                           const DesignOutcome& outcome);

// One row of a design's load table: its item, its figure (none where the design has no such
// component) and the unit.
struct DesignLoadRow {
  QString item;
  std::optional<double> value;
  int decimals = 3;
  QString unit;
};
// The load table: 送风量 (kg/s and m³/h), 表冷器冷量, 再热量, 一次加热量, 加湿量 (kg/h), 新风负荷,
// 冷凝水量 (kg/h), the room load Q and the check G·(h_N − h_O); 二次回风 adds the coil's and the
// second return air's flows.
std::vector<DesignLoadRow> DesignLoadRows(const DesignOrigin& origin, const DesignOutcome& outcome);
// A row's figure as the table shows it: FormatFixed with its decimals and `decimalMark`; "—" for
// none.
QString DesignLoadText(const DesignLoadRow& row, char decimalMark);
// The table as the clipboard takes it: a header "项目\t数值\t单位", then a line per row, each
// ending in "\n"; numbers with the program's decimal mark.
QString DesignLoadsTsv(const std::vector<DesignLoadRow>& rows);
// The table as CSV, like the worksheet's (worksheet/csv.hpp): UTF-8 with a byte-order mark,
// "项目,数值,单位", CR LF, and numbers always with ".".
QByteArray DesignLoadsCsv(const std::vector<DesignLoadRow>& rows);

}  // namespace nimbrel
