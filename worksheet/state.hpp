// SPDX-License-Identifier: MIT
#pragma once
// One row of the worksheet: a state of moist air as the user computed or derived it, the pressure
// it belongs to, the name the user gave it and its recipe, how it came about, from which the
// document computes it again when what it came from changes; and the worksheet's own settings.
// Plain values, shared by the worksheet document, its saved file and its CSV.

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

#include "calc/pairs.hpp"
#include "calc/solver.hpp"
#include "process/systems.hpp"

namespace nimbrel {

// A state computed from values the user typed: the solver's mode and its values, as the solver
// takes them (calc/solver.hpp: mode 7 takes the dew point first), at the state's own pressure.
// A state imported from CSV, or kept by an older file that did not record the mode, is one of
// the dry bulb and the humidity ratio (已知 T,D), which gives it back exactly.
struct ComputedOrigin {
  int mode = DryBulbHumidityRatio;  // a KnownConditionMode other than EnthalpyOnly
  double first = 0;
  double second = 0;
};

// How the two streams of a mix are measured.
enum class MixBasis {
  DryAirMass,  // dry-air mass flows, any unit as long as both share it
  VolumeFlow,  // volume flows in m³/h, each at its own state's specific volume
};

// The adiabatic mix of two worksheet states. A parent is named by its id, which stays valid
// (and is simply not found) after that parent is removed.
struct MixedOrigin {
  std::uint64_t parentA = 0;
  std::uint64_t parentB = 0;
  MixBasis basis = MixBasis::DryAirMass;
  double amountA = 0;  // the first stream, in the basis's unit
  double amountB = 0;  // the second stream
};

// What fixes the state on a heat-moisture-ratio line.
enum class EpsilonTarget {
  RelativeHumidity,      // the line meets a relative humidity (fraction, 0.9 for 90 %)
  SupplyTempDifference,  // the state lies Δt₀ (K) below the line's starting state
};

// A state on the heat-moisture-ratio line through another worksheet state.
struct EpsilonLineOrigin {
  std::uint64_t from = 0;  // the id of the line's starting state (the room state)
  double epsilon = 0;      // ε, kJ/kg; +∞ or −∞ for a purely sensible process
  EpsilonTarget target = EpsilonTarget::RelativeHumidity;
  double targetValue = 0;  // a fraction for RelativeHumidity, K for SupplyTempDifference
};

// The elementary steps of an air-handling unit, each taking a start state to a new one.
enum class ProcessStepKind {
  Sensible,        // heating or cooling at constant d (preheat, reheat, fan and duct heat)
  CoolingCoil,     // a cooling coil: first = its apparatus dew point tA (°C), second = its BF
  CoilToHumidity,  // a cooling coil to a leaving φ on the line to the ADP first = tA (°C)
  Steam,           // steam humidification, first = the steam's temperature (°C)
  WaterSpray,      // a water spray or wetted pad, first = the water's temperature (°C)
  Evaporative,     // direct evaporative cooling, first = the saturation efficiency η (fraction)
  HeatRecovery,    // outdoor air after heat recovery: first = ηs, second = ηl (fractions)
};

// Where a step that runs along a line stops.
enum class StepEnd {
  None,              // the step fixes its state by itself (a coil by its BF, η, recovery)
  DryBulb,           // a dry bulb, °C (Sensible)
  DryBulbChange,     // the start's dry bulb plus endValue, K (Sensible; negative cools)
  RelativeHumidity,  // a fraction (CoilToHumidity, Steam, WaterSpray)
  HumidityRatio,     // g/kg dry air (Steam, WaterSpray)
};

// A state that one step of an air-handling unit made from another worksheet state.
struct ProcessStepOrigin {
  ProcessStepKind kind = ProcessStepKind::Sensible;
  std::uint64_t from = 0;     // the id of the start state; for heat recovery, the outdoor air
  std::uint64_t exhaust = 0;  // the id of the exhaust air for heat recovery; 0 for other steps
  StepEnd end = StepEnd::None;
  double endValue = 0;  // in the end's unit
  double first = 0;     // the step's own values, as its kind says; 0 where it has none
  double second = 0;
};

// The textbook system designs (process/systems.hpp).
enum class SystemDesign {
  PrimaryReturnSummer,    // 一次回风, summer: C, L and, with Δt₀, O
  SecondaryReturnSummer,  // 二次回风, summer: C, L, O
  PrimaryReturnWinter,    // 一次回风, winter: W' (preheat), C, M, and L (spray only), O
  FanCoilWithFreshAir,    // 风机盘管加新风, summer: L, M, O
  OnceThroughSummer,  // 直流式, summer: 一次回风 with all outdoor air, L and, with Δt₀, O
  OnceThroughWinter,  // 直流式, winter: 一次回风 with all outdoor air, W', M, L, O as they apply
};

// A state's place in a design's chain, named as the textbooks name it. Outdoor and Room are the
// design's two given states and never a role of a state the design adds.
enum class DesignPoint {
  Outdoor,         // W
  Room,            // N
  Mix,             // C
  CoilLeaving,     // L: leaving the coil (summer) or the spray (winter)
  Supply,          // O
  Heated,          // M: after the first heater (winter)
  Preheated,       // W': the fresh air after its preheater (winter)
  FanCoilLeaving,  // M: leaving the fan coils
};

// How a design's fresh air was given.
enum class FreshAirBasis {
  Fraction,      // x, of the supply air's dry-air mass, (0, 1]
  VolumeM3PerH,  // m³/h of outdoor air at the outdoor state's specific volume
  MassKgPerS,    // kg/s of dry air
};

// One state of a system design's chain. Every state of one design keeps the same inputs, which
// are the design's: each runs the whole design from its outdoor and room states and takes its own
// point, so a recomputed chain is the one a new design from the same inputs gives, to the bit.
struct DesignOrigin {
  SystemDesign design = SystemDesign::PrimaryReturnSummer;
  std::uint64_t outdoor = 0;  // W's id
  std::uint64_t room = 0;     // N's id
  // Names the design: the id its first state got when the chain was added, shared by them all.
  std::uint64_t chain = 0;
  DesignPoint role = DesignPoint::Mix;
  double heatKw = 0;          // Q, cooling positive (a winter room's is negative)
  double moistureKgPerH = 0;  // W, the moisture the room adds, kg/h
  FreshAirBasis freshAirBasis = FreshAirBasis::Fraction;
  double freshAir = 0;  // x as a fraction, m³/h or kg/s, by freshAirBasis (直流式: unused, x = 1)
  std::optional<double> supplyTempDifference;      // Δt₀, K (summer); empty: 露点送风
  double machineDewPointRelativeHumidity = 0.9;    // φ_L, a fraction
  Humidifier humidifier = Humidifier::WaterSpray;  // winter
  double steamTempC = 100;                         // winter, steam
  double supplyMassKgPerS = 0;                     // G, kg/s (winter)
  FreshAirTreatment treatment = FreshAirTreatment::ToRoomEnthalpy;  // fan coils
  std::optional<double> preheatTempC;  // winter: the fresh air preheated to this, °C; empty: none
};

// A state given by any two of the quantities of calc/pairs.hpp, as SolveFromPair takes them, at
// the state's own pressure: the two quantities in the order the user gave them, with their values
// in Quantity's units (a relative humidity as a fraction).
struct PairOrigin {
  Quantity first = Quantity::DryBulb;
  double firstValue = 0;
  Quantity second = Quantity::RelativeHumidity;
  double secondValue = 0;
};

using StateOrigin = std::variant<ComputedOrigin, MixedOrigin, EpsilonLineOrigin, ProcessStepOrigin,
                                 DesignOrigin, PairOrigin>;

// One state of the worksheet.
struct WorksheetState {
  std::uint64_t id = 0;  // unique within its worksheet and never reused, so origins can name it
  MoistAirState state;
  double pressurePa = 0;  // the total pressure the state was computed at, Pa
  QString name;           // empty until the user names it; never holds a control character
  StateOrigin origin;     // the recipe
  // Why the recipe gives no state now (a Chinese sentence), or empty when it does. A refused
  // state keeps the values it last had, is drawn nowhere, and refuses every state built on it.
  QString refusal;
};

// The unit in which the worksheet's air flow is shown and typed.
enum class AirFlowUnit {
  CubicMetresPerHour,  // m³/h, at the specific volume of the state airFlowBasisId names
  KilogramsPerSecond,  // kg/s of dry air
};

// Settings that belong to one worksheet and are saved with it; unset until the user types them.
struct WorksheetSettings {
  // The design's air flow, kg of dry air per s: one mass flow for every process of the
  // worksheet. A figure typed in m³/h is converted once, when it is typed, at the specific volume
  // of the state airFlowBasisId.
  std::optional<double> airFlow;
  AirFlowUnit airFlowUnit = AirFlowUnit::CubicMetresPerHour;  // how it is shown
  std::optional<double> roomLoadKw;                           // the room's load Q, kW
  // The state (by id) whose specific volume converts the air flow between m³/h and kg/s; none,
  // or a state no longer in the list: the one the panel offers.
  std::optional<std::uint64_t> airFlowBasisId;
  // A volume flow (m³/h) from a file of an older version, which converted it at each process's
  // own first state: kept as it was, with no air flow, until the user names the state to convert
  // it at. Only ever set while airFlow is not.
  std::optional<double> unconvertedM3PerH;

  friend bool operator==(const WorksheetSettings&, const WorksheetSettings&) = default;
};

// Whether two states hold the same bits in every field (so 0.0 and −0.0 differ).
bool SameBits(const MoistAirState& a, const MoistAirState& b);

// The longest name a state keeps, in UTF-16 code units. With the state count limit it bounds the
// saved file's size (file_format.hpp).
inline constexpr qsizetype kMaxStateNameLength = 100;
// The longest refusal sentence a state keeps, in UTF-16 code units.
inline constexpr qsizetype kMaxRefusalLength = 200;

// `name` as a worksheet keeps it: every control character (tab, line break, …) becomes a blank,
// so a name is always one line and one cell, and a longer name is cut to kMaxStateNameLength
// (never inside a surrogate pair).
QString CleanStateName(const QString& name);

}  // namespace nimbrel
