// SPDX-License-Identifier: MIT
#include "calc/pairs.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "calc/solver.hpp"
#include "faults/errors.hpp"
#include "psychro/psychro.hpp"

namespace nimbrel {
namespace {

using Q = Quantity;
using Field = double MoistAirState::*;

constexpr double kPressures[] = {101325, 80000};

bool SameBits(const MoistAirState& a, const MoistAirState& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

Field FieldOf(Q q) {
  switch (q) {
    case Q::DryBulb:
      return &MoistAirState::DryBulbTemp;
    case Q::WetBulb:
      return &MoistAirState::WetBulbTemp;
    case Q::DewPoint:
      return &MoistAirState::DewPointTemp;
    case Q::RelativeHumidity:
      return &MoistAirState::RelativeHumidity;
    case Q::HumidityRatio:
      return &MoistAirState::HumidityRatio;
    case Q::Enthalpy:
      return &MoistAirState::Enthalpy;
    case Q::SpecVolume:
      return &MoistAirState::SpecVolume;
  }
  return nullptr;
}

double ToleranceOf(Q q) { return q == Q::WetBulb ? kPairWetBulbTolerance : kPairTolerance; }

// Every independent pair, with the chain pairs.hpp gives it: the mode, and the two fields of the
// state that are that mode's inputs. Feeding them back to the mode must give the state again, to
// the bit: the state is the chain's own.
struct PairCase {
  const char* name;
  Q a, b;
  KnownConditionMode chain;
  Field first, second;
};
constexpr Field kT = &MoistAirState::DryBulbTemp;
constexpr Field kPhi = &MoistAirState::RelativeHumidity;
constexpr Field kD = &MoistAirState::HumidityRatio;
constexpr Field kH = &MoistAirState::Enthalpy;
constexpr Field kTd = &MoistAirState::DewPointTemp;
constexpr Field kTw = &MoistAirState::WetBulbTemp;
const PairCase kPairs[] = {
    {"h + d", Q::Enthalpy, Q::HumidityRatio, EnthalpyHumidityRatio, kH, kD},
    {"t + phi", Q::DryBulb, Q::RelativeHumidity, DryBulbRelHumidity, kT, kPhi},
    {"t + tw", Q::DryBulb, Q::WetBulb, DryBulbWetBulb, kT, kTw},
    {"t + d", Q::DryBulb, Q::HumidityRatio, DryBulbHumidityRatio, kT, kD},
    {"t + td", Q::DryBulb, Q::DewPoint, DryBulbDewPoint, kT, kTd},
    {"t + h", Q::DryBulb, Q::Enthalpy, DryBulbRelHumidity, kT, kPhi},
    {"t + v", Q::DryBulb, Q::SpecVolume, DryBulbRelHumidity, kT, kPhi},
    {"d + v", Q::HumidityRatio, Q::SpecVolume, DryBulbHumidityRatio, kT, kD},
    {"phi + d", Q::RelativeHumidity, Q::HumidityRatio, DryBulbHumidityRatio, kT, kD},
    {"td + phi", Q::DewPoint, Q::RelativeHumidity, DryBulbDewPoint, kT, kTd},
    {"td + h", Q::DewPoint, Q::Enthalpy, DryBulbDewPoint, kT, kTd},
    {"td + v", Q::DewPoint, Q::SpecVolume, DryBulbDewPoint, kT, kTd},
    {"td + tw", Q::DewPoint, Q::WetBulb, DryBulbDewPoint, kT, kTd},
    {"phi + h", Q::RelativeHumidity, Q::Enthalpy, EnthalpyHumidityRatio, kH, kD},
    {"h + v", Q::Enthalpy, Q::SpecVolume, EnthalpyHumidityRatio, kH, kD},
    {"tw + d", Q::WetBulb, Q::HumidityRatio, EnthalpyHumidityRatio, kH, kD},
    {"tw + phi", Q::WetBulb, Q::RelativeHumidity, EnthalpyHumidityRatio, kH, kD},
    {"tw + v", Q::WetBulb, Q::SpecVolume, EnthalpyHumidityRatio, kH, kD},
    {"phi + v", Q::RelativeHumidity, Q::SpecVolume, DryBulbRelHumidity, kT, kPhi},
};

// A state made by one of the solver's modes.
struct Origin {
  const char* name;
  KnownConditionMode mode;
  double first, second;
};
// Room and outdoor air of every mode that makes a whole state (the enthalpy-only mode fills the
// enthalpy and the wet bulb alone, a dependent pair), unsaturated, winter and summer.
constexpr Origin kOrigins[] = {
    {"mode 0, 45 kJ/kg and 8 g/kg", EnthalpyHumidityRatio, 45, 8},
    {"mode 0, 20 kJ/kg and 3 g/kg", EnthalpyHumidityRatio, 20, 3},
    {"mode 1, 23 °C at 60 %", DryBulbRelHumidity, 23, 0.6},
    {"mode 1, -12 °C at 70 %, over ice", DryBulbRelHumidity, -12, 0.7},
    {"mode 1, 35 °C at 30 %", DryBulbRelHumidity, 35, 0.3},
    {"mode 2, 25 °C and 18 °C", DryBulbWetBulb, 25, 18},
    {"mode 2, 10 °C and 6 °C", DryBulbWetBulb, 10, 6},
    {"mode 3, 28 °C and 12 g/kg", DryBulbHumidityRatio, 28, 12},
    {"mode 3, 5 °C and 3 g/kg", DryBulbHumidityRatio, 5, 3},
    {"mode 5, 22 °C and 14 °C", DryBulbDewPoint, 22, 14},
    {"mode 5, -5 °C and -12 °C", DryBulbDewPoint, -5, -12},
    {"mode 6, 20 g/kg saturated at 55 %", SatHumidityRelHumidity, 20, 0.55},
    {"mode 7, 12 °C dew point, 25 g/kg saturated", DewPointSatHumidity, 12, 25},
};

std::string PressureName(double p) { return std::to_string(static_cast<int>(p)) + " Pa"; }

TEST(SolveFromPair, ExactPairsAreTheirModesToTheBitInEitherOrder) {
  struct Row {
    const char* name;
    Q a, b;
    KnownConditionMode mode;
    double first, second;  // in the mode's order: a's value, then b's
  };
  const Row rows[] = {
      {"h + d, the sample", Q::Enthalpy, Q::HumidityRatio, EnthalpyHumidityRatio, 9.44, 3.7743},
      {"h + d, humid", Q::Enthalpy, Q::HumidityRatio, EnthalpyHumidityRatio, 70, 18},
      {"t + phi, the sample", Q::DryBulb, Q::RelativeHumidity, DryBulbRelHumidity, 23, 0.6},
      {"t + phi, saturated over ice", Q::DryBulb, Q::RelativeHumidity, DryBulbRelHumidity, -15, 1},
      {"t + tw, the sample", Q::DryBulb, Q::WetBulb, DryBulbWetBulb, 25, 23.6},
      {"t + tw, below freezing", Q::DryBulb, Q::WetBulb, DryBulbWetBulb, -5, -6},
      {"t + d", Q::DryBulb, Q::HumidityRatio, DryBulbHumidityRatio, 25, 10},
      {"t + d, cold and dry", Q::DryBulb, Q::HumidityRatio, DryBulbHumidityRatio, -20, 0.3},
      {"t + td, the sample", Q::DryBulb, Q::DewPoint, DryBulbDewPoint, 22, 21},
      {"t + td, saturated", Q::DryBulb, Q::DewPoint, DryBulbDewPoint, 21.7, 21.7},
  };
  for (const double p : kPressures) {
    SCOPED_TRACE(PressureName(p));
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const MoistAirState mode = SolveKnownCondition(row.mode, row.first, row.second, p);
      EXPECT_TRUE(SameBits(SolveFromPair(row.a, row.first, row.b, row.second, p), mode));
      EXPECT_TRUE(SameBits(SolveFromPair(row.b, row.second, row.a, row.first, p), mode));
    }
  }
}

// From a state of each mode, every pair of its fields gives a state that meets them, and that
// state is its chain's own to the bit.
TEST(SolveFromPair, RoundTripsFromStatesOfEachMode) {
  for (const double p : kPressures) {
    SCOPED_TRACE(PressureName(p));
    for (const Origin& origin : kOrigins) {
      SCOPED_TRACE(origin.name);
      const MoistAirState from = SolveKnownCondition(origin.mode, origin.first, origin.second, p);
      for (const PairCase& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        const double valueA = from.*FieldOf(pair.a);
        const double valueB = from.*FieldOf(pair.b);
        const MoistAirState s = SolveFromPair(pair.a, valueA, pair.b, valueB, p);
        EXPECT_NEAR(s.*FieldOf(pair.a), valueA, ToleranceOf(pair.a));
        EXPECT_NEAR(s.*FieldOf(pair.b), valueB, ToleranceOf(pair.b));
        EXPECT_TRUE(SameBits(s, SolveKnownCondition(pair.chain, s.*pair.first, s.*pair.second, p)));
      }
    }
  }
}

// A state that the pair's own chain made comes back as the very same air, not merely air that
// meets the two values: the root the search finds is the only one. (From states of other modes
// the air can differ a little: the model's relations do not all agree with each other, the
// dew-point fit with the saturation pressure, the 621.98 of the vapour pressure with the 0.622 of
// the humidity ratio, the psychrometric equation with the wet-bulb table.) The searches stop
// within 1e-12 of the value, 1e-8 °C for the wet bulb, which moves the dry bulb and the humidity
// ratio by far less than the 1e-6 allowed here.
TEST(SolveFromPair, FindsTheAirItsChainMadeAgain) {
  struct Row {
    const char* name;
    KnownConditionMode mode;
    double first, second;
  };
  const Row rows[] = {
      {"mode 0, office air", EnthalpyHumidityRatio, 45, 8},
      {"mode 0, winter air", EnthalpyHumidityRatio, -10, 1},
      {"mode 0, hot humid air", EnthalpyHumidityRatio, 90, 20},
      {"mode 1, 23 °C at 60 %", DryBulbRelHumidity, 23, 0.6},
      {"mode 1, -18 °C at 80 %", DryBulbRelHumidity, -18, 0.8},
      {"mode 1, 33 °C at 50 %", DryBulbRelHumidity, 33, 0.5},
      {"mode 1, saturated at 12 °C", DryBulbRelHumidity, 12, 1},
      {"mode 2, 25 °C and 18 °C", DryBulbWetBulb, 25, 18},
      {"mode 3, 24 °C and 8.7 g/kg", DryBulbHumidityRatio, 24, 8.7},
      {"mode 3, -18 °C and 0.5 g/kg", DryBulbHumidityRatio, -18, 0.5},
      {"mode 3, 33 °C and 21 g/kg", DryBulbHumidityRatio, 33, 21},
      {"mode 5, 24 °C, dew point 12 °C", DryBulbDewPoint, 24, 12},
      {"mode 5, 33 °C, dew point 26 °C", DryBulbDewPoint, 33, 26},
      {"mode 5, -18 °C, dew point -25 °C", DryBulbDewPoint, -18, -25},
      {"mode 5, near saturation, 15 °C and 14.5 °C", DryBulbDewPoint, 15, 14.5},
      {"mode 5, saturated at 30 °C", DryBulbDewPoint, 30, 30},
  };
  for (const double p : kPressures) {
    SCOPED_TRACE(PressureName(p));
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      const MoistAirState from = SolveKnownCondition(row.mode, row.first, row.second, p);
      for (const PairCase& pair : kPairs) {
        if (pair.chain != row.mode) continue;
        SCOPED_TRACE(pair.name);
        const MoistAirState s =
            SolveFromPair(pair.a, from.*FieldOf(pair.a), pair.b, from.*FieldOf(pair.b), p);
        EXPECT_NEAR(s.DryBulbTemp, from.DryBulbTemp, 1e-6);
        EXPECT_NEAR(s.HumidityRatio, from.HumidityRatio, 1e-6);
      }
    }
  }
}

// Below the table a wet bulb can belong to two enthalpies: the table's first entry is saturated
// air at −40 °C, which the relations put at −39.834 °C. The one in the table is taken.
TEST(SolveFromPair, ATableWetBulbWithTwoEnthalpiesTakesTheTables) {
  const double tw = -39.9;
  for (const double p : kPressures) {
    SCOPED_TRACE(PressureName(p));
    const double below = EnthalpyFromRatio(tw, HumidityRatioFromRH(SaturationPressure(tw), 1.0, p));
    // Saturated air at the wet bulb lies below the table and has that wet bulb too.
    ASSERT_LT(below, WetBulbEnthalpyTable.front());
    ASSERT_NEAR(WetBulbFromEnthalpyAt(below, p), tw, 1e-9);
    const MoistAirState s = SolveFromPair(Q::WetBulb, tw, Q::HumidityRatio, 0.01, p);
    EXPECT_GE(s.Enthalpy, WetBulbEnthalpyTable.front());
    EXPECT_NEAR(s.WetBulbTemp, tw, kPairWetBulbTolerance);
  }
}

TEST(SolveFromPair, RelativeHumidityIsAFractionWithNoPercentRule) {
  // Mode 1 reads 60 as 60 %; a pair reads 0.6, and refuses 60 (below) rather than divide it.
  EXPECT_TRUE(SameBits(SolveFromPair(Q::DryBulb, 23, Q::RelativeHumidity, 0.6, 101325),
                       SolveKnownCondition(DryBulbRelHumidity, 23, 60, 101325)));
  EXPECT_EQ(SolveFromPair(Q::RelativeHumidity, 1, Q::DryBulb, 23, 101325).RelativeHumidity, 1.0);
}

// Refusals, word for word, each reached without a floating-point fault on the way.
TEST(SolveFromPair, RefusesWhatDescribesNoSingleState) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double p = 101325;
  // Where the saturation pressure changes from the ice form to the water form: air of 3 g/kg at
  // 0 °C has a relative humidity a little lower than just below 0 °C. No dry bulb has one between.
  const double pv = VapourPressureFromRatio(p, 3);
  const double inTheStep = 0.5 * (pv / SaturationPressure(0.0) + pv / SaturationPressure(-1e-12));
  struct Row {
    const char* name;
    Q a;
    double valueA;
    Q b;
    double valueB;
    double p;
    const char* message;
  };
  const Row rows[] = {
      {"the same quantity twice", Q::DryBulb, 20, Q::DryBulb, 25, p, kPairSameQuantityText},
      {"the same relative humidity twice", Q::RelativeHumidity, 0.5, Q::RelativeHumidity, 0.5, p,
       kPairSameQuantityText},
      {"dew point and humidity ratio", Q::DewPoint, 10, Q::HumidityRatio, 7.7, p,
       kPairDewPointHumidityRatioText},
      {"humidity ratio and dew point", Q::HumidityRatio, 7.7, Q::DewPoint, 10, p,
       kPairDewPointHumidityRatioText},
      {"enthalpy and wet bulb", Q::Enthalpy, 50, Q::WetBulb, 18, p, kPairEnthalpyWetBulbText},
      {"wet bulb and enthalpy", Q::WetBulb, 18, Q::Enthalpy, 50, p, kPairEnthalpyWetBulbText},
      {"zero pressure", Q::DryBulb, 20, Q::Enthalpy, 40, 0, kPressureNotPositiveText},
      {"a pressure that is not a number", Q::DryBulb, 20, Q::Enthalpy, 40, kNaN,
       kPressureNotPositiveText},
      {"an infinite pressure", Q::DryBulb, 20, Q::Enthalpy, 40, kInf, kPairNotFiniteText},
      {"a value that is not a number", Q::DryBulb, kNaN, Q::Enthalpy, 40, p, kPairNotFiniteText},
      {"an infinite value in an exact pair", Q::DryBulb, 20, Q::RelativeHumidity, kInf, p,
       kPairNotFiniteText},
      {"a minus infinite value", Q::SpecVolume, -kInf, Q::Enthalpy, 40, p, kPairNotFiniteText},
      {"60 for 60 % is above 1", Q::DryBulb, 23, Q::RelativeHumidity, 60, p,
       kRelativeHumidityAboveSaturationText},
      {"1.5 in a searched pair", Q::RelativeHumidity, 1.5, Q::Enthalpy, 50, p,
       kRelativeHumidityAboveSaturationText},
      {"a negative relative humidity", Q::RelativeHumidity, -0.1, Q::DryBulb, 20, p,
       kNegativeRelativeHumidityText},
      {"a negative humidity ratio", Q::HumidityRatio, -1, Q::SpecVolume, 0.85, p,
       kNegativeHumidityRatioText},
      {"a dew point at boiling", Q::DewPoint, 100, Q::RelativeHumidity, 0.5, p,
       kVapourPressureAtTotalText},
      {"a wet bulb above boiling at 50 kPa", Q::WetBulb, 85, Q::RelativeHumidity, 0.5, 50000,
       kVapourPressureAtTotalText},
      {"a dry bulb above 90 °C", Q::DryBulb, 95, Q::Enthalpy, 300, p, kPairNoSolutionText},
      {"a dry bulb below -50 °C", Q::DryBulb, -60, Q::SpecVolume, 0.7, p, kPairNoSolutionText},
      {"60 % with more enthalpy than air at 90 °C", Q::RelativeHumidity, 0.6, Q::Enthalpy, 2000, p,
       kPairNoSolutionText},
      {"10 g/kg in so small a volume that it is colder than -50 °C", Q::HumidityRatio, 10,
       Q::SpecVolume, 0.5, p, kPairNoSolutionText},
      {"a dew point of 20 °C with more enthalpy than at 90 °C", Q::DewPoint, 20, Q::Enthalpy, 2000,
       p, kPairNoSolutionText},
      {"a wet bulb above 90 °C", Q::WetBulb, 91, Q::HumidityRatio, 10, p, kPairNoSolutionText},
      {"a wet bulb that no enthalpy has, above the table", Q::WetBulb, 41.03, Q::HumidityRatio, 10,
       p, kPairNoSolutionText},
      {"a relative humidity in the step at 0 °C", Q::RelativeHumidity, inTheStep, Q::HumidityRatio,
       3, p, kPairNoSolutionText},
      {"a dew point with no vapour", Q::DewPoint, 5, Q::RelativeHumidity, 0, p,
       kPairNoSolutionText},
      {"less enthalpy than dry air at 20 °C", Q::DryBulb, 20, Q::Enthalpy, 10, p,
       kNegativeHumidityRatioText},
      {"less volume than dry air at 20 °C", Q::DryBulb, 20, Q::SpecVolume, 0.8, p,
       kNegativeHumidityRatioText},
      {"more volume than dry air of 30 kJ/kg", Q::Enthalpy, 30, Q::SpecVolume, 0.9, p,
       kNegativeHumidityRatioText},
      {"more enthalpy than saturated air at 20 °C", Q::DryBulb, 20, Q::Enthalpy, 80, p,
       kRelativeHumidityAboveSaturationText},
      {"a dew point of 20 °C with the enthalpy of air below it", Q::DewPoint, 20, Q::Enthalpy, 50,
       p, kRelativeHumidityAboveSaturationText},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::feclearexcept(FE_ALL_EXCEPT);
    try {
      SolveFromPair(row.a, row.valueA, row.b, row.valueB, row.p);
      ADD_FAILURE() << "no error";
    } catch (const EImpossibleState& e) {
      EXPECT_EQ(e.Message(), row.message);
    }
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
  }
}

TEST(SolveFromPair, AirWithoutVapourEndsAsTheSolverEndsIt) {
  // The solver's chains take the dew point of the vapour pressure, and ln 0 divides by zero.
  EXPECT_THROW(SolveFromPair(Q::RelativeHumidity, 0, Q::Enthalpy, 30, 101325), EZeroDivide);
  EXPECT_THROW(SolveFromPair(Q::HumidityRatio, 0, Q::SpecVolume, 0.84, 101325), EZeroDivide);
}

}  // namespace
}  // namespace nimbrel
