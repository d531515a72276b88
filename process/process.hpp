// SPDX-License-Identifier: MIT
#pragma once
// Air processes between states of moist air: the steps of an air-conditioning design on the h–d
// chart. Mixing two streams, the heat-moisture ratio ε of a process, the state on an ε line
// through the room state at a target relative humidity or supply temperature, the supply air flow
// that a room load needs, and the loads of a process for a given air flow. The elementary steps of
// an air-handling unit: heating and cooling at constant humidity ratio, humidifying with steam or
// water and cooling evaporatively (each a line of its own ε to an end), the cooling coil with its
// apparatus dew point and bypass factor, and heat recovery from exhaust air.
//
// Every state here is a MoistAirState of the solver (calc/solver.hpp); every state this layer
// makes is built by SolveKnownCondition from its enthalpy and humidity ratio (mode 0) or from its
// dry bulb and humidity ratio (mode 3), so it agrees bit for bit with what the main window gives
// for the same two values. The states passed in are complete ones, from any mode but the
// enthalpy-only one (which leaves the dry bulb, the humidity ratio and the specific volume empty).
// No Qt, no I/O.
//
// Units: temperatures in °C, pressures in Pa, enthalpy in kJ per kg dry air, humidity ratio in g
// per kg dry air, relative humidity as a fraction, ε in kJ per kg of moisture, loads in kW, mass
// flows in kg dry air per s, volume flows in m³ per h.
//
// Sign convention for loads: a load is the heat the air gives up between the first state and the
// second, so cooling is a positive load and heating a negative one.
//
// Where the searches go: every search along a line covers all the air that can exist from
// −50 °C to 90 °C (kExistingAirMinDryBulb, kExistingAirMaxDryBulb), whatever part of it the chart
// shows, so a winter outdoor state of −27 °C can be processed like any other.
//
// Errors: values that describe no process (a mass that is not positive, a target that the ε line
// never reaches in that range, …) throw EImpossibleState with one of the messages below, word
// for word. Floating-point faults of the relations pass through as EInvalidOp, EZeroDivide or
// EOverflow, and a state beyond saturation is refused by the solver with its own message.

#include <optional>
#include <string>

#include "calc/errors.hpp"
#include "calc/solver.hpp"

namespace nimbrel {

// The messages of EImpossibleState that this layer throws, one per cause.
inline constexpr const char* kMixMassNotPositiveText = "无法混合：两股空气的质量流量都必须大于0";
inline constexpr const char* kMixVolumeNotPositiveText = "无法混合：两股空气的体积流量都必须大于0";
// The one rule for a fresh-air fraction, of a mix and of every design: 0 < x <= 1 (1: all the
// air fresh).
inline constexpr const char* kFreshAirFractionText = "新风比必须大于0且不超过100%：请修改新风比";
inline constexpr const char* kNoProcessText =
    "两个状态的焓和含湿量都相同，不构成过程，热湿比无定义";
inline constexpr const char* kTargetRelativeHumidityText = "目标相对湿度必须大于0且不超过100%";
inline constexpr const char* kLineMissesRelativeHumidityText =
    "热湿比线在−50～90 ℃的空气范围内达不到目标相对湿度";
inline constexpr const char* kLineMissesSupplyTempText =
    "热湿比线在−50～90 ℃的空气范围内达不到送风温度";
inline constexpr const char* kSupplyTempBeyondSaturationText =
    "热湿比线在送风温度处已超过饱和线（起雾），请减小送风温差";
inline constexpr const char* kTargetIsStartText = "目标状态就是起点状态，热湿比线上没有新的状态";
inline constexpr const char* kRoomLoadZeroText = "室内负荷为0，无法求送风量";
inline constexpr const char* kSupplyEnthalpyEqualText = "送风状态与室内状态的焓相同，无法求送风量";
inline constexpr const char* kSupplyWrongSideText =
    "送风状态与负荷不符：冷负荷时送风焓应低于室内焓，热负荷时应高于室内焓";
inline constexpr const char* kAirFlowNotPositiveText = "风量必须大于0";
inline constexpr const char* kLineEndUnreachableText =
    "过程线在−50～90 ℃的空气范围内达不到指定的终点";
inline constexpr const char* kLineEndBeyondSaturationText =
    "终点在饱和线以外，空气会起雾：请换一个终点（等含湿量冷却不能冷到露点以下）";
inline constexpr const char* kBypassFactorText = "旁通系数必须不小于0且小于1";
inline constexpr const char* kCoilDryText =
    "机器露点不低于进风露点，盘管不会除湿：请把机器露点定在进风露点以下，或按等含湿量冷却计算";
inline constexpr const char* kCoilLeavingBeyondSaturationText =
    "盘管出风在饱和线以外（起雾）：进风与机器露点的连线穿过雾区，请改变机器露点或旁通系数";
inline constexpr const char* kCoilLeavingNotDrierText =
    "出风含湿量不低于进风含湿量，盘管没有除湿：无法求机器露点和旁通系数";
inline constexpr const char* kCoilLeavingSaturatedText =
    "出风按焓和含湿量计已超过饱和线，无法求机器露点：请把出风相对湿度取得低于100%";
inline constexpr const char* kCoilLineMissesSaturationText =
    "进风到出风的连线延长后在−50～90 ℃的空气范围内达不到饱和线，无法求机器露点：请检查出风状态";
inline constexpr const char* kEffectivenessText = "热回收效率必须在0～100%之间";
inline constexpr const char* kRecoveredAirBeyondSaturationText =
    "热回收后的新风在饱和线以外：换热器中会结露或结霜，请减小潜热效率或增大显热效率";

// The range of air that every search along a line covers: the dry bulb from −50 °C to 90 °C,
// edges included, and the humidity ratio from 0 up to that of saturated air at 90 °C. Where
// water boils below 90 °C (p below 70.8 kPa, some 3000 m up) air that hot holds any amount of
// vapour; there the range stops where the vapour makes up 99 % of the total pressure
// (61 578 g/kg), far beyond any air-conditioning process.
inline constexpr double kExistingAirMinDryBulb = -50.0;  // °C
inline constexpr double kExistingAirMaxDryBulb = 90.0;   // °C

// The relative humidity of the coil-leaving state (the machine dew point) that designers take
// when none is given.
inline constexpr double kMachineDewPointRelativeHumidity = 0.9;

// Adiabatic mixing of two streams, a and b, by dry-air mass flow (massA, massB: any unit, the same
// for both) at total pressure p (Pa). The mixed enthalpy and humidity ratio are
// (massA·a.Enthalpy + massB·b.Enthalpy) / (massA + massB) and the same for HumidityRatio, each
// evaluated left to right in extended precision and rounded to a double once; the result is
// SolveKnownCondition(EnthalpyHumidityRatio, h, d, p). Throws EImpossibleState
// (kMixMassNotPositiveText) when a mass is not positive. A mix of two near-saturated streams can
// land beyond saturation (fog): the solver refuses that state with its EImpossibleState.
MoistAirState MixStreams(const MoistAirState& a, double massA, const MoistAirState& b, double massB,
                         double p);

// Throws EImpossibleState (kFreshAirFractionText) unless 0 < x <= 1; NaN is refused too.
void RequireFreshAirFraction(double x);

// Mixing by fresh-air fraction: freshFraction (0 < x <= 1) of the dry-air mass is `fresh`, the
// rest (1 − x, rounded to a double) is `ret`; for x < 1 exactly MixStreams(fresh, x, ret, 1 − x,
// p), and for x = 1 the same relations with no return air: the state at fresh's h and d. Throws
// EImpossibleState (kFreshAirFractionText) as RequireFreshAirFraction does.
MoistAirState MixByFreshAirFraction(const MoistAirState& fresh, const MoistAirState& ret,
                                    double freshFraction, double p);

// Mixing by two volume flows (m³/h), each at its own state's specific volume: the mass flows
// are volumeA / a.SpecVolume and volumeB / b.SpecVolume (kg dry air per h), then MixStreams.
// Throws EImpossibleState (kMixVolumeNotPositiveText) when a volume is not positive, and
// EZeroDivide for a state without a specific volume (one from the enthalpy-only mode).
MoistAirState MixByVolumeFlows(const MoistAirState& a, double volumeAM3PerH, const MoistAirState& b,
                               double volumeBM3PerH, double p);

// The heat-moisture ratio ε of the process from `from` to `to`, in kJ/kg:
// (to.Enthalpy − from.Enthalpy) / (to.HumidityRatio − from.HumidityRatio) × 1000, evaluated left
// to right in extended precision and rounded to a double.
// Unlike the rest of the calculation layers this returns an infinity on purpose: when the
// humidity ratio is unchanged and the enthalpy changes (a purely sensible process) ε is +∞ or −∞
// with the sign of the enthalpy change, which is what the chart writes on the line. Throws
// EImpossibleState (kNoProcessText) when both the enthalpy and the humidity ratio are unchanged,
// and EOverflow when a finite ε lies beyond the double range.
double HeatMoistureRatio(const MoistAirState& from, const MoistAirState& to);

// The text the chart writes on a process line: "ε = 12500". ε is rounded to a whole kJ/kg, half
// away from zero, and written in plain digits (exponent form only beyond 18 digits, with the
// program's decimal mark). A negative value carries the minus sign U+2212 ("ε = −3000"), the same
// sign as "ε = −∞"; a value that rounds to 0 is "ε = 0". The infinities are "ε = +∞" and "ε = −∞".
// Throws EInvalidOp for a NaN.
std::string HeatMoistureRatioLabel(double epsilon);

// The state on the ε line through `room` (the line h − h_N = ε·(d − d_N)/1000, ε in kJ/kg, may be
// ±∞ for a vertical line) where the relative humidity reaches targetRelativeHumidity (fraction,
// 0 < φ <= 1), at total pressure p (Pa).
// The search runs from the room state toward the supply side, the side where the room gains
// moisture: down the line (lower h, lower d) for ε > 0, a cooling load; up it (higher h, lower d)
// for ε < 0, a heating load; straight down for +∞ and straight up for −∞; toward lower d at
// constant h for ε = 0. It stops at the edge of the range of existing air (above) and yields the
// first state on the way where φ equals the target. The air at or above a relative humidity is a
// convex region of the chart, so the line meets it in one stretch: the crossing is bracketed
// either by the two ends of the search or, when both lie outside that region, by a
// golden-section search for the line's most humid point, and then found by bisection-safeguarded
// interpolation (Brent). A line that only grazes the target is found too.
// The result is SolveKnownCondition(EnthalpyHumidityRatio, h, d, p) with h taken from d on the
// line (d = d_N for ±∞), so the room process from it, HeatMoistureRatio(result, room), gives ε
// back to about 1e-12 relative (exactly for 0 and ±∞), and its RelativeHumidity is the target to
// about 1e-14. Both hold to 1e-9 for |ε| up to 1e9 kJ/kg; beyond that a step of one ulp in d moves
// h too far along so steep a line, and a line that steep is drawn as the vertical one: use ±∞.
// Throws EImpossibleState: kTargetRelativeHumidityText for a target outside (0, 1],
// kLineMissesRelativeHumidityText when no such state lies in the range, kTargetIsStartText
// when the room state is already at the target (to 1e-9, by its RelativeHumidity or by the (h, d)
// chain), kPressureNotPositiveText (calc/errors.hpp) for p <= 0. EInvalidOp for a NaN ε.
MoistAirState HeatMoistureLineAtRelativeHumidity(
    const MoistAirState& room, double epsilon, double p,
    double targetRelativeHumidity = kMachineDewPointRelativeHumidity);

// The supply state O on the ε line through `room` at the dry bulb t_N − supplyTempDifference
// (°C; positive below the room temperature for a cooling load, negative above it for a heating
// load), at total pressure p (Pa). The isotherms are straight lines on the chart, so the crossing
// is found in closed form: d = (h_N − ε·d_N/1000 − 1.01·t) / (2.5 + 0.00184·t − ε/1000) (d in
// g/kg), h from d on the line; for ε = ±∞, d = d_N and h = 1.01·t + (2.5 + 0.00184·t)·d_N. The
// result is SolveKnownCondition(EnthalpyHumidityRatio, h, d, p): its dry bulb is the target to
// about 1e-13 °C and the room process from it gives ε back as above (the dry bulb to 1e-9 for |ε|
// up to 1e9). Throws EImpossibleState: kLineMissesSupplyTempText when the target temperature or the
// crossing lies outside the range of existing air, or the line runs along that isotherm;
// kSupplyTempBeyondSaturationText when the crossing lies beyond saturation; kTargetIsStartText for
// a difference of 0; kPressureNotPositiveText (calc/errors.hpp) for p <= 0. EInvalidOp for a NaN ε
// or difference.
MoistAirState HeatMoistureLineAtSupplyTemp(const MoistAirState& room, double epsilon,
                                           double supplyTempDifference, double p);

// The air flow that carries a room load: G = Q / (h_N − h_O) (kg dry air per s) for the room load
// roomLoadKw (kW, cooling positive) with room state N and supply state O, and the same flow as a
// volume at the supply state's specific volume: G·v_O·3600 (m³/h).
struct SupplyAirFlow {
  double MassKgPerS = 0;    // kg dry air per s
  double VolumeM3PerH = 0;  // m³ per h, at the supply state's specific volume
};
// Throws EImpossibleState: kRoomLoadZeroText for a load of 0, kSupplyEnthalpyEqualText when the
// two enthalpies are equal, kSupplyWrongSideText when the flow would be negative (a cooling load
// with a supply warmer in enthalpy than the room, or a heating load with a cooler one).
SupplyAirFlow SupplyAirFlowForLoad(const MoistAirState& room, const MoistAirState& supply,
                                   double roomLoadKw);

// The figures of the process from `from` to `to`, each the second state's value less the first's.
struct ProcessFigures {
  double DeltaT = 0;             // °C
  double DeltaD = 0;             // g per kg dry air
  double DeltaH = 0;             // kJ per kg dry air
  double HeatMoistureRatio = 0;  // kJ/kg, ±∞ for a purely sensible process (see HeatMoistureRatio)
  // The share of the enthalpy change that is sensible: c·Δt / Δh with the moist-air specific heat
  // c = 1.01 + 1.84·d/1000 kJ/(kg·K) at the first state's humidity ratio d (g/kg). Exactly 1 when
  // d is unchanged (a purely sensible process); none when Δh = 0, where the share is undefined.
  std::optional<double> SensibleHeatRatio;
};
// Throws EImpossibleState (kNoProcessText) when both states have the same enthalpy and humidity
// ratio.
ProcessFigures DescribeProcess(const MoistAirState& from, const MoistAirState& to);

// The loads of the process from `from` to `to` for an air flow, in kW, cooling positive.
// Total: G·(h_from − h_to). Sensible: G·c·(t_from − t_to) with c = 1.01 + 1.84·d_from/1000
// kJ/(kg·K), the step at the first state's humidity ratio to the second state's isotherm. Latent:
// the rest, total − sensible, which is G·(2500 + 1.84·t_to)·(d_from − d_to)/1000, the step along
// that isotherm; so the two parts always add up to the total.
struct ProcessLoads {
  double MassFlowKgPerS = 0;  // kg dry air per s
  double TotalKw = 0;
  double SensibleKw = 0;
  double LatentKw = 0;
};
// For a mass flow of dry air (kg/s). Throws EImpossibleState (kAirFlowNotPositiveText) for a flow
// that is not positive.
ProcessLoads LoadsForMassFlow(const MoistAirState& from, const MoistAirState& to,
                              double massFlowKgPerS);
// For a volume flow (m³/h) at the first state's specific volume: G = V / (3600·v_from). Throws
// EImpossibleState (kAirFlowNotPositiveText) for a flow that is not positive.
ProcessLoads LoadsForVolumeFlow(const MoistAirState& from, const MoistAirState& to,
                                double volumeM3PerH);

// ---------------------------------------------------------------------------------------------
// The steps of an air-handling unit.

// What fixes the end of a process line.
enum class LineEnd {
  DryBulb,           // °C
  RelativeHumidity,  // fraction, 0.9 for 90 %
  HumidityRatio,     // g/kg dry air
  Enthalpy,          // kJ/kg dry air
};

// The state where the line of heat-moisture ratio ε (kJ/kg) through `from`,
// h − h_from = ε·(d − d_from)/1000, reaches `value` of `end`, at total pressure p (Pa), in either
// direction along the line. ε = +∞ or −∞ runs at constant d (both name the same line, so heating
// and cooling at constant d take either), ε = 0 at constant h. Where the line meets a relative
// humidity twice, the crossing nearer to `from` counts, nearness measured along the line on the
// chart in g/kg and kJ/kg (the units of ε/1000).
// The dry bulb, the enthalpy and the humidity ratio are straight lines on the chart, so their
// crossings are found in closed form (for the dry bulb as in HeatMoistureLineAtSupplyTemp); a
// relative humidity is searched for as in HeatMoistureLineAtRelativeHumidity, on both sides of
// `from`. Along a sloping line d is taken first and h follows from it by the line's relation (d =
// d_from and h = value for an enthalpy end on a vertical line), so the result,
// SolveKnownCondition(EnthalpyHumidityRatio, h, d, p), lies on the line: HeatMoistureRatio(from,
// result) gives ε back to 1e-9 relative, exactly for 0, and for ±∞ the infinity with the sign of
// the enthalpy change. It meets its end to 1e-9 in that quantity's unit (the humidity ratio
// exactly).
// Throws EImpossibleState:
//   - kTargetRelativeHumidityText for a relative humidity outside (0, 1];
//   - kTargetIsStartText when `from` already meets the end to 1e-9 (its dry bulb, enthalpy or
//     humidity ratio, or its relative humidity as stored or as read from its h and d);
//   - kLineEndUnreachableText when the line does not reach the end in the range of existing air:
//     an end outside it, a line that runs parallel to the end's line (along an isotherm, at
//     constant d to another d, at constant h to another h), a relative humidity it never meets;
//   - kLineEndBeyondSaturationText when the end lies beyond saturation: the air would fog. This is
//     what cooling at constant d below the dew point gives;
//   - kPressureNotPositiveText (calc/errors.hpp) for p <= 0.
// EInvalidOp for a NaN ε or value.
MoistAirState HeatMoistureLineTo(const MoistAirState& from, double epsilon, LineEnd end,
                                 double value, double p);

// The heat-moisture ratio of humidifying with steam at steamTempC (°C): the enthalpy the steam
// brings per kg of water, 2500 + 1.84·t kJ/kg, the same vapour enthalpy as the enthalpy relation's.
// Throws EInvalidOp for a NaN.
double SteamEpsilon(double steamTempC);

// The heat-moisture ratio of a water spray or wetted pad with water at waterTempC (°C): the
// enthalpy of the liquid water taken up, 4.19·t kJ/kg. Water at the air's wet bulb gives the
// evaporative-cooling line, close to constant h. Throws EInvalidOp for a NaN.
double WaterEpsilon(double waterTempC);

// The air leaving a cooling coil with apparatus dew point tA (°C) and bypass factor BF in [0, 1),
// at total pressure p (Pa). The ADP is air saturated at tA as the program reads air from (h, d):
// d_A = 621.98·ps(tA) / (p − ps(tA)) (g/kg), solved from (tA, d_A) (mode 3). The leaving air is
// the entering air and the ADP weighted BF : 1 − BF, h = BF·h_in + (1 − BF)·h_A and the same for
// d, each in the extended format and rounded to a double once, like MixStreams, and solved from
// (h, d). So BF = 0 gives the ADP's h and d themselves.
// Throws EImpossibleState: kBypassFactorText for BF outside [0, 1) or NaN; kCoilDryText when the
// ADP is not below the entering air's dew point (d_A not below the entering humidity ratio, or no
// air saturated at tA at p): the coil would not dehumidify, a sensible cooling at constant d
// (HeatMoistureLineTo with ε = ±∞); kCoilLeavingBeyondSaturationText when the leaving air lies
// beyond saturation, which the straight line from the entering air to the ADP can pass through;
// kPressureNotPositiveText for p <= 0. EInvalidOp for a NaN tA.
MoistAirState CoolingCoil(const MoistAirState& entering, double apparatusDewPointC,
                          double bypassFactor, double p);

// A cooling coil's apparatus dew point and bypass factor.
struct CoilPoint {
  MoistAirState ApparatusDewPoint;
  double BypassFactor = 0;
};

// For a coil whose entering and leaving air are known, at total pressure p (Pa): the ADP is where
// the line from the entering air through the leaving air first meets saturation beyond the
// leaving air (φ = 1 as read from (h, d), to 1e-9), searched as in
// HeatMoistureLineAtRelativeHumidity and solved from (h, d); its line gives the entering-leaving
// ε back to 1e-9 relative. BF = (h_leaving − h_ADP) / (h_entering − h_ADP), in the extended format.
// Leaving air already saturated (to 1e-9, as read from its h and d) is its own ADP, with BF = 0.
// Throws EImpossibleState: kCoilLeavingNotDrierText when the leaving humidity ratio is not below
// the entering one; kCoilLeavingSaturatedText when the leaving air reads beyond saturation from
// its h and d (air typed as saturated through t and φ reads some 3e-5 above it);
// kCoilLineMissesSaturationText when the line misses saturation in the range of existing air;
// kPressureNotPositiveText for p <= 0.
CoilPoint CoilApparatusDewPoint(const MoistAirState& entering, const MoistAirState& leaving,
                                double p);

// Outdoor air after a heat-recovery device whose other side is the exhaust air, at total pressure
// p (Pa): t = t_o + ηs·(t_x − t_o), d = d_o + ηl·(d_x − d_o), each in the extended format and
// rounded once; ηl = 0 for a sensible-only device. The state is solved from (t, d) (mode 3).
// Throws EImpossibleState: kEffectivenessText for an effectiveness outside [0, 1] or NaN;
// kRecoveredAirBeyondSaturationText when the result lies beyond saturation: it would condense, or
// frost, in the exchanger; kPressureNotPositiveText for p <= 0.
MoistAirState RecoverHeat(const MoistAirState& outdoor, const MoistAirState& exhaust,
                          double sensibleEffectiveness, double latentEffectiveness, double p);

// ---------------------------------------------------------------------------------------------
// Internal: shared by the layer's own files (the system designs of systems.hpp), no contract
// outside it.
namespace internal {

// The relative humidity that SolveKnownCondition gives for enthalpy h (kJ/kg) and humidity ratio
// d (g/kg) at p (Pa), by the same calls in the same order, without the rest of the chain.
double RelativeHumidityAt(double h, double d, double p);

// The enthalpy and humidity ratio of MixStreams(a, massA, b, massB, p), by the same arithmetic,
// without the checks or the solve: masses of 0 are allowed (a mass of 0 gives the other stream's
// h and d back).
struct EnthalpyAndRatio {
  double Enthalpy = 0;       // kJ per kg dry air
  double HumidityRatio = 0;  // g per kg dry air
};
EnthalpyAndRatio MixedEnthalpyAndRatio(const MoistAirState& a, double massA, const MoistAirState& b,
                                       double massB);

}  // namespace internal

}  // namespace nimbrel
