// SPDX-License-Identifier: MIT
#pragma once
// Air processes between states of moist air: the steps of an air-conditioning design on the h–d
// chart. Mixing two streams, the heat-moisture ratio ε of a process, the state on an ε line
// through the room state at a target relative humidity or supply temperature, the supply air flow
// that a room load needs, and the loads of a process for a given air flow.
//
// Every state here is a MoistAirState of the solver (calc/solver.hpp); every state this layer
// makes is built by SolveKnownCondition from its enthalpy and humidity ratio (mode 0), so it
// agrees bit for bit with what the main window gives for the same two values. The states passed
// in are complete ones, from any mode but the enthalpy-only one (which leaves the dry bulb, the
// humidity ratio and the specific volume empty). No Qt, no I/O.
//
// Units: temperatures in °C, pressures in Pa, enthalpy in kJ per kg dry air, humidity ratio in g
// per kg dry air, relative humidity as a fraction, ε in kJ per kg of moisture, loads in kW, mass
// flows in kg dry air per s, volume flows in m³ per h.
//
// Sign convention for loads: a load is the heat the air gives up between the first state and the
// second, so cooling is a positive load and heating a negative one.
//
// Errors: values that describe no process (a mass that is not positive, a target that the ε line
// never reaches inside the chart, …) throw EImpossibleState with one of the messages below, word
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
inline constexpr const char* kFreshAirFractionText = "无法混合：新风比必须大于0且小于1";
inline constexpr const char* kNoProcessText =
    "两个状态的焓和含湿量都相同，不构成过程，热湿比无定义";
inline constexpr const char* kTargetRelativeHumidityText = "目标相对湿度必须大于0且不超过100%";
inline constexpr const char* kLineMissesRelativeHumidityText =
    "热湿比线在焓湿图范围内（含湿量0～40 g/kg，温度−20～50 ℃）达不到目标相对湿度";
inline constexpr const char* kLineMissesSupplyTempText =
    "热湿比线在焓湿图范围内（含湿量0～40 g/kg，温度−20～50 ℃）达不到送风温度";
inline constexpr const char* kSupplyTempBeyondSaturationText =
    "热湿比线在送风温度处已超过饱和线（起雾），请减小送风温差";
inline constexpr const char* kTargetIsStartText = "目标状态就是起点状态，热湿比线上没有新的状态";
inline constexpr const char* kRoomLoadZeroText = "室内负荷为0，无法求送风量";
inline constexpr const char* kSupplyEnthalpyEqualText = "送风状态与室内状态的焓相同，无法求送风量";
inline constexpr const char* kSupplyWrongSideText =
    "送风状态与负荷不符：冷负荷时送风焓应低于室内焓，热负荷时应高于室内焓";
inline constexpr const char* kAirFlowNotPositiveText = "风量必须大于0";

// The chart's frame, which bounds every search along an ε line: the humidity ratio from 0 to
// 40 g/kg and the dry bulb from −20 °C to 50 °C, edges included.
inline constexpr double kChartMinHumidityRatio = 0.0;   // g per kg dry air
inline constexpr double kChartMaxHumidityRatio = 40.0;  // g per kg dry air
inline constexpr double kChartMinDryBulb = -20.0;       // °C
inline constexpr double kChartMaxDryBulb = 50.0;        // °C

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

// Mixing by fresh-air fraction: freshFraction (0 < x < 1) of the dry-air mass is `fresh`, the
// rest (1 − x, rounded to a double) is `ret`; MixStreams(fresh, x, ret, 1 − x, p). Throws
// EImpossibleState (kFreshAirFractionText) for a fraction outside (0, 1).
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
// constant h for ε = 0. It stops at the chart's frame and yields the first state on the way where
// φ equals the target, found by bisection-safeguarded interpolation (Brent) after a scan of 64
// steps. A curve that the line only grazes between two steps can go unseen.
// The result is SolveKnownCondition(EnthalpyHumidityRatio, h, d, p) with h taken from d on the
// line (d = d_N for ±∞), so the room process from it, HeatMoistureRatio(result, room), gives ε
// back to about 1e-12 relative (exactly for 0 and ±∞), and its RelativeHumidity is the target to
// about 1e-14. Both hold to 1e-9 for |ε| up to 1e9 kJ/kg; beyond that a step of one ulp in d moves
// h too far along so steep a line, and a line that steep is drawn as the vertical one: use ±∞.
// Throws EImpossibleState: kTargetRelativeHumidityText for a target outside (0, 1],
// kLineMissesRelativeHumidityText when no such state lies inside the frame, kTargetIsStartText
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
// crossing lies outside the chart's frame, or the line runs along that isotherm;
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

}  // namespace nimbrel
