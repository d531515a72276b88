// SPDX-License-Identifier: MIT
#pragma once
// System designs: the textbook air-conditioning designs worked on the h–d chart as one step each,
// from the inputs an engineer has to the whole chain of states and its loads. Summer primary
// return air (一次回风), supplied at the machine dew point (露点送风) or at a supply temperature
// difference with reheat; summer secondary return air (二次回风), which mixes the coil's air with a
// second stream of room air instead of reheating it; fan coils with dedicated fresh air
// (风机盘管加新风), the fresh air treated on its own coil to one of three states before it meets
// the fan coils' air; winter primary return air with fresh-air preheat, first heating,
// humidification by water spray or steam, and reheat, or heating alone. All outdoor air (直流式) is
// the primary return design with x = 1.
//
// Every state is built from the process layer's steps (process/process.hpp) and is the solver's
// state of its defining values: from (h, d) (mode 0), like every state of that layer, so it is
// what the main window gives for those two values, to the bit; each meets its defining relations,
// written beside its field below, to 1e-9 relative.
//
// Units as in the process layer: °C, Pa, kJ per kg dry air, g per kg dry air, φ as a fraction, ε
// in kJ per kg of moisture, loads in kW, mass flows in kg dry air per s (moisture in kg of water
// per s), volume flows in m³ per h.
//
// Sign conventions: the room's heat Q is cooling positive (a summer room gives its air heat, a
// winter room takes heat from it); every load of a design is the heat or water a component adds
// or removes, as a positive figure (CoilKw cooling, ReheatKw and HeaterKw heating), except
// FreshAirKw, x·G·(h_W − h_N), whose sign says whether the outdoor air brings heat or takes it.
//
// Errors: values that describe no design throw EImpossibleState with one of the messages below,
// word for word, each telling the engineer what to change. The process steps' own refusals pass
// through (an ε line that does not reach the supply temperature, …), as do floating-point faults.

#include <optional>

#include "calc/errors.hpp"
#include "calc/solver.hpp"
#include "process/process.hpp"

namespace nimbrel {

// The messages of EImpossibleState that the designs throw, one per cause.
inline constexpr const char* kSummerHeatLoadText =
    "夏季设计的室内冷负荷Q必须大于0：请输入房间的得热量（kW）";
inline constexpr const char* kWinterHeatLoadText =
    "冬季设计的室内热负荷Q必须小于0：房间失热，请输入负值（kW）";
inline constexpr const char* kMoistureLoadText = "室内湿负荷W不能小于0：请输入房间的散湿量（kg/s）";
// A design's fresh-air fraction is refused by the mixing rule (RequireFreshAirFraction).
inline constexpr const char* kDesignFreshAirFractionText = kFreshAirFractionText;
inline constexpr const char* kSupplyTempDifferenceText = "送风温差Δt0必须大于0：请输入正的送风温差";
inline constexpr const char* kSecondaryReturnSupplyTempText =
    "二次回风设计需要送风温差Δt0：请输入送风温差，二次回风不能露点送风";
inline constexpr const char* kMachineDewPointRelativeHumidityText =
    "机器露点相对湿度必须大于0且不超过100%：请修改机器露点相对湿度";
inline constexpr const char* kSupplyMoreHumidThanCoilText =
    "送风状态比机器露点相对湿度还湿，表冷器和再热处理不到：请减小送风温差或提高机器露点相对湿度";
inline constexpr const char* kMixNotDehumidifiableText =
    "混合状态不比机器露点更湿更热，表冷器无法冷却除湿到机器露点：请减小新风比或检查室外状态";
inline constexpr const char* kFreshAirExceedsCoilAirText =
    "新风量大于通过表冷器的风量，二次回风无法实现：请减小新风比或加大送风温差";
inline constexpr const char* kDesignMixBeyondSaturationText =
    "新风与回风混合后在饱和线以外（起雾）：请减小新风比或先预热新风";
inline constexpr const char* kSupplyMassText = "送风量G必须大于0：请输入送风量或取夏季设计的送风量";
inline constexpr const char* kWinterSupplyNegativeHumidityText =
    "送风含湿量小于0：室内湿负荷相对送风量太大，请加大送风量G";
inline constexpr const char* kSupplyNeedsCoolingText =
    "混合状态的焓高于送风状态，冬季送风还需要冷却：请减小送风量G或加大新风比";
inline constexpr const char* kNoHumidificationNeededText =
    "混合状态的含湿量已不低于送风含湿量，不需要加湿：请加大新风比，或改用只加热的方案";
inline constexpr const char* kWinterSupplyMoreHumidThanSprayText =
    "送风状态比喷水后的相对湿度还湿，再热达不到送风状态：请加大送风量G或提高喷水后的相对湿度";
inline constexpr const char* kSteamMixAboveText =
    "混合状态的焓高于蒸汽加湿线上的M点，只用蒸汽加湿会越过送风状态：请加大新风比、减小送风量G或改用"
    "喷水加湿";
inline constexpr const char* kFreshAirMassText = "新风量G_W必须大于0：请输入新风量（kg/s或m³/h）";
inline constexpr const char* kFanCoilFreshAirExceedsSupplyText =
    "新风量不小于送风量，风机盘管没有风量可处理：请减小新风量，或减小送风温差以加大送风量";
inline constexpr const char* kFanCoilLeavingBeyondSaturationText =
    "风机盘管出风M在饱和线以外（起雾）：请改选新风处理方式、减小新风量或减小送风温差";
inline constexpr const char* kFanCoilWarmerThanRoomText =
    "风机盘管出风M比室内状态N更热或更湿，风机盘管只能冷却除湿：请减小新风量或改选新风处理方式";
inline constexpr const char* kFreshAirTooLittleForMoistureText =
    "新风量太小，处理后的新风带不走室内全部湿负荷：请加大新风量或改选新风处理方式";
inline constexpr const char* kFreshAirCoilNotDehumidifyingText =
    "室外空气不比处理后的新风L更湿更热，新风表冷器无法冷却除湿到L：请改选新风处理方式或检查室外状"
    "态";

// The room's loads, cooling positive: a summer room gives its air heat (Q > 0), a winter room
// takes heat from it (Q < 0). ε = Q / W in kJ/kg; W = 0 makes ε = +∞ or −∞.
struct RoomLoads {
  double HeatKw = 0;          // Q, total heat, kW
  double MoistureKgPerS = 0;  // W >= 0, moisture the room adds to the air, kg/s
};

struct SummerDesignInput {
  MoistAirState Outdoor;                       // W
  MoistAirState Room;                          // N
  RoomLoads Loads;                             // Q > 0
  double FreshAirFraction = 0;                 // x, of the supply air's dry-air mass, (0, 1]
  std::optional<double> SupplyTempDifference;  // Δt0 > 0 K; empty: supply at the machine dew point
  double MachineDewPointRelativeHumidity = 0.9;  // φ of the air leaving the coil
};

struct SummerDesign {
  MoistAirState Mix;              // C = x·W + (1 − x)·N, by dry-air mass
  MoistAirState CoilLeaving;      // L
  MoistAirState Supply;           // O, on the ε line through N
  double Epsilon = 0;             // kJ/kg
  double SupplyMassKgPerS = 0;    // G = Q / (h_N − h_O)
  double SupplyVolumeM3PerH = 0;  // G·v_O·3600
  double CoilKw = 0;              // cooling positive
  double ReheatKw = 0;            // heat added, 0 when there is none
  double FreshAirKw = 0;          // x·G·(h_W − h_N)
  double CondensateKgPerS = 0;
};

// 一次回风. With Δt0: O at t_N − Δt0 on the ε line, L at d_O and the machine dew point's φ, and
// reheat from L to O. Without: O = L, where the ε line meets that φ.
// CoilKw = G·(h_C − h_L), ReheatKw = G·(h_O − h_L), CondensateKgPerS = G·(d_C − d_L)/1000.
//
// The states: C is the mix of the process layer's fraction step, MixByFreshAirFraction(W, N, x)
// to the bit (for x = 1, W's own h and d); O is HeatMoistureLineAtSupplyTemp(N, ε, Δt0) or, at
// the machine dew point, HeatMoistureLineAtRelativeHumidity(N, ε, φ_L); L is HeatMoistureLineTo
// at constant d from O to φ_L (O itself when O is at φ_L to 1e-9). G and the volume are those of
// SupplyAirFlowForLoad(N, O, Q). The loads run in the extended format and are rounded once; so
// CoilKw = Q + FreshAirKw + ReheatKw holds to 1e-9 relative.
// Throws EImpossibleState: kSummerHeatLoadText for Q <= 0; kMoistureLoadText for W < 0;
// kDesignFreshAirFractionText for x outside (0, 1]; kSupplyTempDifferenceText for Δt0 <= 0;
// kMachineDewPointRelativeHumidityText for φ_L outside (0, 1]; kDesignMixBeyondSaturationText
// when C lies beyond saturation; kSupplyMoreHumidThanCoilText when O is more humid than φ_L (L
// would be warmer than O); kMixNotDehumidifiableText when C is not both more humid and higher in
// enthalpy than L (d_C < d_L or h_C <= h_L); kPressureNotPositiveText for p <= 0; and the
// refusals of the ε-line steps (a line that misses the supply temperature or φ_L, a supply
// temperature beyond saturation).
SummerDesign PrimaryReturnSummer(const SummerDesignInput& in, double p);

struct SecondaryReturnDesign {
  MoistAirState Mix;          // C: outdoor air and the first return air, entering the coil
  MoistAirState CoilLeaving;  // L: on the line from N through O, at the machine dew point's φ
  MoistAirState Supply;  // O: at t_N − Δt0 on the ε line; L mixed with the second return air
  double Epsilon = 0;
  double SupplyMassKgPerS = 0;  // G = Q / (h_N − h_O)
  double SupplyVolumeM3PerH = 0;
  double CoilMassKgPerS = 0;          // G_L = G·(h_N − h_O) / (h_N − h_L)
  double SecondReturnMassKgPerS = 0;  // G − G_L
  double CoilKw = 0;            // G_L·(h_C − h_L); C mixes x·G of W with G_L − x·G of N
  double FreshAirKw = 0;        // x·G·(h_W − h_N)
  double CondensateKgPerS = 0;  // G_L·(d_C − d_L)/1000
};

// 二次回风; SupplyTempDifference is required.
//
// O is HeatMoistureLineAtSupplyTemp(N, ε, Δt0); L is HeatMoistureLineAtRelativeHumidity(N, ε, φ_L),
// the first state at φ_L down the same line, which must lie beyond O (O is then the mix of L and
// N in the ratio G_L : G − G_L, to 1e-9). C is MixStreams(W, x·G, N, G_L − x·G) to the bit (W's own
// h and d when x·G = G_L). So CoilKw = Q + FreshAirKw to 1e-9 relative: the second return air saves
// the reheat.
// Throws EImpossibleState as PrimaryReturnSummer, and: kSecondaryReturnSupplyTempText when Δt0 is
// missing; kSupplyMoreHumidThanCoilText when L does not lie beyond O (O more humid than φ_L);
// kFreshAirExceedsCoilAirText when x·G exceeds G_L.
SecondaryReturnDesign SecondaryReturnSummer(const SummerDesignInput& in, double p);

// How the fresh air of a fan-coil system is treated before it meets the fan coils' air.
enum class FreshAirTreatment {
  ToRoomEnthalpy,  // 新风处理到室内焓值: L at h_N and φ_L; the fresh air brings the room no load
  ToRoomHumidityRatio,  // 新风处理到室内含湿量: L at d_N and φ_L; it brings the room no moisture
  ToTakeRoomMoisture,  // 新风承担室内全部湿负荷: L at d_N − 1000·W/G_W and φ_L; the fan coils run
                       // dry
};

struct FanCoilDesignInput {
  MoistAirState Outdoor;          // W
  MoistAirState Room;             // N
  RoomLoads Loads;                // Q > 0
  double FreshAirMassKgPerS = 0;  // G_W > 0, dry air
  FreshAirTreatment Treatment = FreshAirTreatment::ToRoomEnthalpy;
  std::optional<double> SupplyTempDifference;  // Δt0 > 0 K; empty: O where the ε line meets φ_L
  double MachineDewPointRelativeHumidity = 0.9;  // φ_L: of the fresh air leaving its coil, and of
                                                 // O when there is no Δt0
};

struct FanCoilDesign {
  MoistAirState FreshAirLeaving;  // L
  MoistAirState Supply;           // O, on the ε line through N: L and M mixed (or their joint
                                  // effect on the room when they are supplied apart)
  MoistAirState FanCoilLeaving;   // M: (h, d) = (G·O − G_W·L) / G_F
  double Epsilon = 0;
  double SupplyMassKgPerS = 0;          // G = Q / (h_N − h_O)
  double SupplyVolumeM3PerH = 0;        // G·v_O·3600
  double FanCoilMassKgPerS = 0;         // G_F = G − G_W
  double FreshAirCoilKw = 0;            // G_W·(h_W − h_L), cooling positive
  double FanCoilKw = 0;                 // G_F·(h_N − h_M), cooling positive
  double FreshAirKw = 0;                // G_W·(h_W − h_N)
  double FreshAirCondensateKgPerS = 0;  // G_W·(d_W − d_L)/1000
  double FanCoilCondensateKgPerS = 0;   // G_F·(d_N − d_M)/1000; 0 when the coils run dry
};

// 风机盘管加新风. FreshAirCoilKw + FanCoilKw = Q + FreshAirKw to 1e-9 relative.
//
// O is found as in PrimaryReturnSummer (HeatMoistureLineAtSupplyTemp with Δt0, else
// HeatMoistureLineAtRelativeHumidity at φ_L) and G, with its volume, is SupplyAirFlowForLoad(N, O,
// Q). L is HeatMoistureLineTo φ_L along the treatment's line: constant h through N, constant d
// through N, or constant d at d_N − 1000·W/G_W (the solver's state of (h_L, d_L) when the start is
// at φ_L already). M is the solver's state of ((G·h_O − G_W·h_L) / G_F, (G·d_O − G_W·d_L) / G_F),
// each in the extended format and rounded once; with ToTakeRoomMoisture d_M is d_N itself, which
// is what that sum gives without rounding, so the fan coils' condensate is exactly 0.
// Throws EImpossibleState: kSummerHeatLoadText for Q <= 0; kMoistureLoadText for W < 0;
// kFreshAirMassText for G_W <= 0; kSupplyTempDifferenceText for Δt0 <= 0;
// kMachineDewPointRelativeHumidityText for φ_L outside (0, 1]; kPressureNotPositiveText for
// p <= 0; kFanCoilFreshAirExceedsSupplyText when G_W >= G; kFreshAirTooLittleForMoistureText
// (ToTakeRoomMoisture) when d_L <= 0; kFreshAirCoilNotDehumidifyingText when d_W < d_L or
// h_W <= h_L; kFanCoilLeavingBeyondSaturationText when M lies beyond saturation;
// kFanCoilWarmerThanRoomText when h_M > h_N, d_M > d_N or t_M > t_N by more than 1e-9 in that
// quantity's unit; and the refusals of the ε-line steps.
FanCoilDesign FanCoilWithFreshAir(const FanCoilDesignInput& in, double p);

enum class Humidifier { WaterSpray, Steam, None };  // None (added last): heating only

struct WinterDesignInput {
  MoistAirState Outdoor;
  MoistAirState Room;
  RoomLoads Loads;              // Q < 0: the room loses heat
  double SupplyMassKgPerS = 0;  // G, usually the summer design's
  double FreshAirFraction = 0;
  Humidifier Humidification = Humidifier::WaterSpray;
  double MachineDewPointRelativeHumidity = 0.9;  // φ after the spray
  double SteamTempC = 100;
  std::optional<double> PreheatTempC;  // the fresh air heated at constant d to this before it
                                       // mixes (新风预热); empty or not above t_W: no preheat
};

struct WinterDesign {
  MoistAirState Preheated;   // W' (W itself without preheat); C mixes W' with N
  MoistAirState Mix;         // C
  MoistAirState Heated;      // M: C heated at constant d; C itself when no first heating is needed
  MoistAirState Humidified;  // spray: L at d_O on M's enthalpy (constant h); steam, none: O
  MoistAirState Supply;      // O: h_O = h_N − Q/G, d_O = d_N − 1000·W/G (none: d_O = d_C)
  double Epsilon = 0;
  double HeaterKw = 0;           // G·(h_M − h_C), heat added
  double ReheatKw = 0;           // spray: G·(h_O − h_L); steam: 0
  double HumidifierKgPerS = 0;   // G·(d_O − d_C)/1000, water or steam; 0 without a humidifier
  double FreshAirKw = 0;         // x·G·(h_W − h_N), W as it is outdoors
  double PreheaterKw = 0;        // x·G·(h_W' − h_W)
  double HumidifierHeatKw = 0;   // steam: HumidifierKgPerS·SteamEpsilon(t_s); otherwise 0
  double RoomHumidityRatio = 0;  // g/kg that the room reaches: d_N with a humidifier;
                                 // None: d_O + 1000·W/G
};

// 一次回风, winter.
// Spray: L lies at d_O and the machine dew point's φ; the first heater takes C at constant d to
// h_L, the spray runs at constant h to L, the reheat from L to O. A mix whose h is already above
// h_L needs no first heater: M = C, the spray ends at d_O on C's enthalpy (φ below φ_L), and the
// reheat closes to O.
// Steam: M lies on the steam line (SteamEpsilon) through O, at d_C; the first heater takes C to M
// and the steam takes M to O. A mix whose h is above h_M is refused: steam alone would overshoot O.
//
// The states: O from (h_O, d_O), each in the extended format and rounded once; C as in
// PrimaryReturnSummer, from W'; spray: L is HeatMoistureLineTo at constant d from O to φ_L (O
// itself at φ_L to 1e-9), M is the solver's state of (h_L, d_C), the humidified state that of (h_M,
// d_O), which is L itself when there is a first heater; steam: M is HeatMoistureLineTo along the
// steam line from O to d_C (C itself when h_C = h_M), the humidified state is O. So HeaterKw +
// ReheatKw + the humidifier's enthalpy (0 for the spray, HumidifierKgPerS·SteamEpsilon(t_s) for
// steam) = G·(h_O − h_C) to 1e-9 relative. Throws EImpossibleState: kWinterHeatLoadText for Q >= 0;
// kMoistureLoadText for W < 0; kSupplyMassText for G <= 0; kDesignFreshAirFractionText for x
// outside (0, 1]; kMachineDewPointRelativeHumidityText for φ_L outside (0, 1];
// kWinterSupplyNegativeHumidityText when d_O < 0 (not for None); kDesignMixBeyondSaturationText
// when C lies beyond saturation (no other state can: O is warmer and drier than the room, L at φ_L,
// M warmer than C); kSupplyNeedsCoolingText when h_C > h_O; kNoHumidificationNeededText when d_C is
// not below d_O (by more than 1e-9 g/kg; not for None); kWinterSupplyMoreHumidThanSprayText (spray)
// when O is more humid than φ_L; kSteamMixAboveText (steam) when h_C > h_M;
// kPressureNotPositiveText for p <= 0; and the steps' own refusals.
WinterDesign PrimaryReturnWinter(const WinterDesignInput& in, double p);

}  // namespace nimbrel
