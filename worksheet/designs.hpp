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
// A fresh-air mass flow that is no flow, and a room moisture load below 0, named in the unit of the
// field it is typed in (kg/h, where the library takes kg/s).
inline constexpr const char* kFreshAirMassFlowText = "新风量必须大于0：请输入新风量（kg/s）";
inline constexpr const char* kDesignMoistureLoadText =
    "室内湿负荷W不能小于0：请输入房间的散湿量（kg/h）";
// A design whose W or N was taken out of the list.
inline constexpr const char* kDesignParentGoneText =
    "设计所依据的室外状态 W 或室内状态 N 已不在列表中，无法计算负荷。";

// The design as the chart window names it: "一次回风（夏季）", "二次回风（夏季）",
// "一次回风（冬季）", "风机盘管加新风（夏季）", "直流式（夏季）", "直流式（冬季）".
QString SystemDesignTitle(SystemDesign design);
// Whether the design is a winter one (一次回风 or 直流式).
bool IsWinterDesign(SystemDesign design);
// The fresh air's treatment as the chart window names it: "新风处理到室内焓值", …
QString FreshAirTreatmentTitle(FreshAirTreatment treatment);
// The textbooks' letter of a point: W, N, C, L, O, M, W' (preheated), M (leaving the fan coils).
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
QString DesignPointName(DesignPoint point);

// A design worked from its inputs: every point of it and its loads, with the signs and units of
// process/systems.hpp. Points a design does not have hold the state that stands in for them there:
// L = O for 露点送风 and for steam, M = C for a winter mix that needs no first heater, W' = W
// without preheat, C = W for 直流式; the has… flags say which parts the design has.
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
  double condensateKgPerS = 0;          // summer
  double roomCheckKw = 0;               // G·(h_N − h_O), which equals Q
  MoistAirState preheated;              // W' (winter; else W)
  MoistAirState fanCoilLeaving;         // M leaving the fan coils (fan coils; else O)
  double freshAirMassKgPerS = 0;        // G_W: x·G, or the fan coils' fresh air
  double fanCoilMassKgPerS = 0;         // G_F = G − G_W (fan coils)
  double freshAirCoilKw = 0;            // fan coils: the fresh-air coil, cooling positive
  double fanCoilKw = 0;                 // fan coils: the fan coils, cooling positive
  double freshAirCondensateKgPerS = 0;  // fan coils
  double fanCoilCondensateKgPerS = 0;   // fan coils; 0 when they run dry
  double preheaterKw = 0;               // winter
  double humidifierHeatKw = 0;          // winter, steam: the heat the steam brings
  double roomHumidityRatio = 0;         // g/kg that the room reaches (d_N but for heating only)
  bool hasPreheater = false;            // a preheater that heats: W' is not W
  bool hasHeater = false;               // winter: a first heater before the humidifier (M)
  bool hasReheat = false;               // a reheat after the coil or the spray
};

// Runs the design of `origin` on the outdoor state W and the room state N at pressure p (Pa),
// through PrimaryReturnSummer, SecondaryReturnSummer, PrimaryReturnWinter (直流式: x = 1) or
// FanCoilWithFreshAir, with W = kg/h / 3600. A fresh-air mass m (kg/s) becomes x = m / G, and for
// the fan coils a fraction x becomes G_W = x·G, a volume V becomes G_W = V / (3600·v_W).
// A fresh-air volume V (m³/h, of outdoor air) becomes x = V / (3600·v_W·G): G does not depend on x
// in these designs (a summer design's G is the one the design gives for the same room, loads and
// supply with x = 1 and the room air as the outdoor air, which no mix can refuse; a winter
// design's is typed). Throws what the design throws (EImpossibleState with its Chinese message,
// the floating-point faults), and EImpossibleState: kFreshAirVolumeText for V not above 0,
// kFreshAirMassFlowText for m not above 0, kDesignMoistureLoadText for W below 0.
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

// The points a design with `origin`'s inputs, worked out as `outcome`, adds to the worksheet, in
// their order: C, L, O for 一次回风 with Δt₀ and for 二次回风; C, L for 露点送风 (L is the supply
// state); L, M, O for the fan coils; winter W' (a preheat that heats), C, M (a first heater), L (a
// spray), O. 直流式 has no C. A part the design does not have adds no state.
std::vector<DesignPoint> DesignChain(const DesignOrigin& origin, const DesignOutcome& outcome);
// The point of the chain that is supplied to the room: O, or L for 露点送风.
DesignPoint DesignSupplyPoint(const DesignOrigin& origin);

// A line into a point of the chain: the point it comes from and how it is drawn (a mix from each
// of its streams, a coil, heater, humidifier or reheat from the state before it).
struct DesignStep {
  DesignPoint from = DesignPoint::Mix;
  ChartLinkKind kind = ChartLinkKind::Process;
};
// The lines into `point` of the chain of `origin`, from the points of the fullest chain such a
// design can have; DesignRows::StreamRow finds the state the air was in when one is absent.
std::vector<DesignStep> DesignStepsInto(const DesignOrigin& origin, DesignPoint point);
// The point the air passed before `point` along the design's main stream (W' before C, C before
// M, …), or none for W, N, and the points that start a stream of their own.
std::optional<DesignPoint> DesignPointBefore(const DesignOrigin& origin, DesignPoint point);

// A line of a design's drawing between two of its points.
struct DesignLine {
  DesignPoint from = DesignPoint::Mix;
  DesignPoint to = DesignPoint::Mix;
  ChartLinkKind kind = ChartLinkKind::Process;
};
// The lines of a design whose drawing holds the points `present` (W, N and the chain's points):
// the lines into each point of the chain, each from the point the air was in (DesignPointBefore
// when a point is absent), and the supply into the room, O → N, as the room's ε line
// (ChartLinkKind::EpsilonLine).
std::vector<DesignLine> DesignLines(const DesignOrigin& origin,
                                    const std::vector<DesignPoint>& present);

// Where the states of the designs in a list are: W and N by their ids, a chain's own points by
// their chain and role. Built once for a list, for many look-ups.
class DesignRows {
 public:
  explicit DesignRows(const std::vector<WorksheetState>& states);
  // The row of `point` of the design of `origin`, or -1 when the list holds no such state.
  int Row(const DesignOrigin& origin, DesignPoint point) const;
  // The row of the air at `point`: its own state, or, when the chain has none (no first heater,
  // no preheat, no mix in 直流式), the state the air was in before it (DesignPointBefore); -1 when
  // there is none.
  int StreamRow(const DesignOrigin& origin, DesignPoint point) const;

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
// The processes of the design, in the order the air passes them: the preheat, the mix of outdoor
// and return air, the coil or the first heater, the humidifier, the reheat or the second mix, for
// the fan coils the fresh-air coil, the fan coils and their mix, and the supply into the room (its
// load Q). A part the design does not have is no process. Numbers with the program's decimal mark.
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
// The load table: 送风量 (kg/s and m³/h), 表冷器冷量, 再热量, 新风预热量, 一次加热量, 加湿量
// (kg/h), 加湿热量, 新风负荷, 冷凝水量 (kg/h), the room load Q and the check G·(h_N − h_O);
// 二次回风 adds the coil's and the second return air's flows; winter adds the humidity ratio the
// room reaches and the heat balance. The fan coils have their own: G, G_W and G_F in kg/s and m³/h,
// each coil's load and condensate, and the balance of both coils against Q and the fresh air's
// load. A part the design does not have shows none ("—").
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
