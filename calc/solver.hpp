// SPDX-License-Identifier: MIT
#pragma once
// The known-condition solver: from the one or two values the user knows (the mode says which)
// and the total pressure, the complete state of the moist air. Each mode is a fixed chain of the
// relations of psychro/psychro.hpp; every step's result is rounded to a double before a later step
// uses it.

namespace nimbrel {

// Which values are known; the index of the mode list. First known value / second known value.
enum KnownConditionMode : int {
  EnthalpyHumidityRatio = 0,   // enthalpy kJ/kg, humidity ratio g/kg
  DryBulbRelHumidity = 1,      // dry bulb °C, relative humidity (fraction, or percent above 1)
  DryBulbWetBulb = 2,          // dry bulb °C, wet bulb °C
  DryBulbHumidityRatio = 3,    // dry bulb °C, humidity ratio g/kg
  EnthalpyOnly = 4,            // enthalpy kJ/kg; no second value
  DryBulbDewPoint = 5,         // dry bulb °C, dew point °C
  SatHumidityRelHumidity = 6,  // saturation humidity ratio g/kg, relative humidity (percent rule)
  DewPointSatHumidity = 7,     // dew point °C, saturation humidity ratio g/kg
};

inline constexpr int kKnownConditionModeCount = 8;

// Whether `index` is one of the modes, 0..7.
constexpr bool IsKnownConditionMode(int index) {
  return index >= 0 && index < kKnownConditionModeCount;
}

// Throws std::out_of_range, naming `mode`, when it is not one of the modes.
void RequireKnownConditionMode(int mode);

// One state of moist air. Fields a mode does not fill hold 0 and are never shown.
struct MoistAirState {
  double Enthalpy = 0;           // kJ per kg dry air
  double HumidityRatio = 0;      // g per kg dry air
  double SatHumidityRatio = 0;   // g per kg dry air, at the dry-bulb temperature (modes 6 and 7)
  double DryBulbTemp = 0;        // °C
  double WetBulbTemp = 0;        // °C, at the state's total pressure
  double DewPointTemp = 0;       // °C
  double RelativeHumidity = 0;   // fraction, 1 = saturated
  double VapourPressure = 0;     // Pa
  double SatVapourPressure = 0;  // Pa, at the dry-bulb temperature
  double SpecVolume = 0;         // m³ per kg dry air
};

// Solves `mode` for its known values `first` and `second` (units as in KnownConditionMode;
// `second` is ignored in mode 4) at total pressure p (Pa). In modes 1 and 6 a relative humidity
// above 1 is read as a percentage and divided by 100; 1 and below are fractions. The wet bulb is
// WetBulbFromEnthalpyAt at p (mode 2 takes it as given).
//
// Errors, the first that applies:
//   - p <= 0: EImpossibleState, before any step;
//   - a floating-point fault in a step: EInvalidOp, EZeroDivide or EOverflow, at that step;
//   - a finished state no air can be in, judged in this order: VapourPressure >= p, HumidityRatio
//     < 0, VapourPressure < 0, RelativeHumidity < 0, RelativeHumidity > 1 + 1e-9 (saturated
//     inputs pass): EImpossibleState naming that quantity (not in mode 4);
//   - no wet bulb (see WetBulbFromEnthalpyAt): EImpossibleState.
// No state is returned after an error. A `mode` outside 0..7 is a programming error: it throws
// std::out_of_range before anything is computed.
MoistAirState SolveKnownCondition(KnownConditionMode mode, double first, double second, double p);

}  // namespace nimbrel
