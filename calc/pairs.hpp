// SPDX-License-Identifier: MIT
#pragma once
// Any two properties: the state of moist air from any two of seven quantities, beside the
// solver's eight modes, which each take one fixed pair.
//
// No new formula is used. A pair that is one of the solver's modes is that mode. Every other
// pair is a search along one mode's chain: the chain's own input that is given stays as given,
// its other input is the search's parameter, and the state returned is the chain's state
// (SolveKnownCondition) at the parameter where the other given quantity is met. So every field is
// one the main window would show for those two inputs of that mode, bit for bit.
//
// The pairs and their chains, with why each search has one root. Searches keep the dry bulb
// within kPairLowestDryBulb to kPairHighestDryBulb (−50 °C to 90 °C).
//
// Exact, in either order:
//   Enthalpy + HumidityRatio          mode 0 (EnthalpyHumidityRatio).
//   DryBulb + RelativeHumidity        mode 1 (DryBulbRelHumidity); here φ is always a fraction.
//   DryBulb + WetBulb                 mode 2 (DryBulbWetBulb): the psychrometric equation; the
//                                     state keeps the given wet bulb.
//   DryBulb + HumidityRatio           mode 3 (DryBulbHumidityRatio).
//   DryBulb + DewPoint                mode 5 (DryBulbDewPoint).
//
// Searched (chain: given input kept; parameter searched; why the root is unique):
//   DryBulb + Enthalpy                mode 1 at t; φ from 0 to 1: the humidity ratio
//   DryBulb + SpecVolume              w = 0.622·φ·ps/(p − φ·ps) rises with φ, and
//                                     h = 1.01·t + (2500 + 1.84·t)·w and v ∝ 1 + 1.6078·w with it.
//   HumidityRatio + SpecVolume        mode 3 at d; t: v rises linearly with t.
//   RelativeHumidity + HumidityRatio  mode 3 at d; t: d fixes the vapour pressure, so φ = pv/ps(t)
//                                     falls as ps rises with t.
//   DewPoint + RelativeHumidity       mode 5 at td; t: the vapour pressure is ps(td) at every t,
//   DewPoint + Enthalpy               so φ falls with t while the humidity ratio stays that of
//   DewPoint + SpecVolume             ps(td); h and v then rise with t, and the wet bulb, a
//   DewPoint + WetBulb                rising function of h (below), with them. The dew point is
//                                     taken as mode 5 takes it, through the saturation pressure,
//                                     not through the dew-point fit of the other modes.
//   RelativeHumidity + Enthalpy       mode 0 at h; d: at constant h each g/kg of vapour lowers the
//                                     dry bulb by about 2.5 K, so pv rises and ps falls: φ rises.
//   Enthalpy + SpecVolume             mode 0 at h; d: v ∝ (t + 273.15)·(1 + 1.6078·d/1000), and
//                                     the fall of t (−2.5 K per g/kg) outweighs the growth of the
//                                     second factor (+0.6 K-equivalent per g/kg at 90 °C): v falls.
//   RelativeHumidity + SpecVolume     mode 1 at φ; t: the humidity ratio rises with ps(t), so v
//                                     rises with t on both counts.
//   WetBulb + HumidityRatio           The wet bulb is a function of the enthalpy alone (see
//   WetBulb + RelativeHumidity        WetBulbFromEnthalpyAt), rising. The enthalpy with the given
//   WetBulb + SpecVolume              wet bulb at p is found first, and the pair is then solved
//   WetBulb + DewPoint                as Enthalpy + HumidityRatio (mode 0), + RelativeHumidity,
//                                     + SpecVolume or + DewPoint above.
//
// The wet bulb's enthalpy: inside WetBulbEnthalpyTable the wet bulb is the table's value shifted
// by the pressure, outside it the temperature of saturated air of that enthalpy, and the two do
// not meet at the table's ends. At the top, the last entry (41 °C) is saturated air at 41.058 °C
// in the relations: wet bulbs from 41 °C to 41.058 °C (shifted by the pressure like the table)
// belong to no enthalpy and have no solution. At the bottom, the first entry (−40 °C) is saturated
// air at −39.834 °C: wet bulbs from −40 °C to −39.834 °C belong to two enthalpies, one in the
// table and one just below it. The one in the table is returned: it is the table's own reading.
//
// The two dependent pairs are refused: DewPoint + HumidityRatio (both are the vapour pressure)
// and Enthalpy + WetBulb (the wet bulb is read from the enthalpy alone).
//
// Saturated air through modes 0 and 3: those modes take the vapour pressure of a humidity ratio
// with 621.98 (VapourPressureFromRatio), while modes 1 and 5 make the humidity ratio of a vapour
// pressure with 0.622 (HumidityRatioFromRH). The humidity ratio of saturated air from modes 1 and
// 5 is therefore 100.003 % to modes 0 and 3, which refuse it; so do the pairs that run on them
// (a given humidity ratio, and Enthalpy + SpecVolume, WetBulb + SpecVolume) for air within that
// much of saturation.

#include "calc/solver.hpp"

namespace nimbrel {

// The quantities a pair is made of, with the unit of its value.
enum class Quantity {
  DryBulb,           // °C
  WetBulb,           // °C
  DewPoint,          // °C
  RelativeHumidity,  // fraction, 1 = saturated (no percent rule here)
  HumidityRatio,     // g/kg dry air
  Enthalpy,          // kJ/kg dry air
  SpecVolume,        // m³/kg dry air
};

// The value `state` has of `quantity`, in Quantity's units (a relative humidity as a fraction).
double QuantityValue(Quantity quantity, const MoistAirState& state);

// The range of dry bulbs that the searches look in, °C, ends included.
inline constexpr double kPairLowestDryBulb = -50.0;
inline constexpr double kPairHighestDryBulb = 90.0;

// How closely a searched state meets the two given values: its field of each given quantity
// lies within this of the value. The wet bulb is met less closely: away from 101325 Pa each
// reading of it is a search of its own (WetBulbFromEnthalpyAt), and the enthalpy is searched
// for only until its wet bulb is within 1e-8 °C.
inline constexpr double kPairTolerance = 1e-9;         // °C, kJ/kg, g/kg, fraction, m³/kg
inline constexpr double kPairWetBulbTolerance = 1e-6;  // °C

// The messages of EImpossibleState that only pairs throw, one per cause.
inline constexpr const char* kPairSameQuantityText = "无法确定状态：两个已知量是同一个量";
inline constexpr const char* kPairDewPointHumidityRatioText =
    "无法确定状态：露点温度与含湿量互相决定，须另给一个量";
inline constexpr const char* kPairEnthalpyWetBulbText =
    "无法确定状态：湿球温度由焓值决定，须另给一个量";
inline constexpr const char* kPairNotFiniteText = "无法确定状态：已知量与大气压力必须是有限的数";
inline constexpr const char* kPairNoSolutionText = "该状态不存在：干球温度在−50～90 ℃之间无解";

// The state of moist air at total pressure p (Pa) in which quantity a is valueA and b is valueB,
// in the units of Quantity; the order of the two does not matter. See the top of this file for
// the chain each pair takes. The state is SolveKnownCondition of that chain's mode, so it fills
// the fields that mode fills (SatHumidityRatio stays 0). An exact pair gives the mode's state to
// the bit; a searched pair gives a state whose fields of the two given quantities meet the values
// within kPairTolerance (the wet bulb within kPairWetBulbTolerance).
//
// Errors, the first that applies:
//   - a equal to b: EImpossibleState(kPairSameQuantityText);
//   - DewPoint with HumidityRatio: kPairDewPointHumidityRatioText; Enthalpy with WetBulb:
//     kPairEnthalpyWetBulbText;
//   - p <= 0 or NaN: kPressureNotPositiveText; a value, or p, that is infinite or NaN:
//     kPairNotFiniteText;
//   - a given value that no air has: a relative humidity below 0 (kNegativeRelativeHumidityText)
//     or above 1 (kRelativeHumidityAboveSaturationText), a humidity ratio below 0
//     (kNegativeHumidityRatioText); in a searched pair, a dew point or wet bulb whose saturation
//     pressure reaches p (kVapourPressureAtTotalText);
//   - an exact pair: then the mode's own errors (see SolveKnownCondition);
//   - a searched pair with no solution whose dry bulb lies from −50 °C to 90 °C (a given dry bulb
//     outside that range included): kPairNoSolutionText. This also covers the few values that
//     fall into a step of the model, where the chain jumps over them: the saturation pressure
//     changes from the ice form to the water form at 0 °C (a step of 0.06 Pa), and the table's
//     top end above; and a relative humidity of 0 with a dew point or with a humidity ratio
//     above 0. A search whose root needs a negative humidity ratio: kNegativeHumidityRatioText;
//   - the chain's state at the root is then judged as the solver judges every state (for
//     instance air beyond saturation: kRelativeHumidityAboveSaturationText), and its faults are
//     the solver's: air with no vapour at all (φ = 0, d = 0) ends in EZeroDivide at its dew
//     point, and values far outside any air (a dew point below −273.15 °C, a pressure of
//     1e-300 Pa) end in the fault their arithmetic makes.
// No state with a NaN or infinite field is ever returned.
MoistAirState SolveFromPair(Quantity a, double valueA, Quantity b, double valueB, double p);

}  // namespace nimbrel
