// SPDX-License-Identifier: MIT
#include "calc/solver.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <vector>

#include "faults/errors.hpp"
#include "psychro/psychro.hpp"

namespace nimbrel {
namespace {

constexpr double kStandardPa = 101325;

// Compares the raw bytes of two states, so results count as the same only when every field is the
// identical double. Unlike ==, it tells 0.0 from -0.0 and treats a field that is NaN with the same
// bits on both sides as equal.
bool SameBits(const MoistAirState& a, const MoistAirState& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// One expected field, to the decimals the report shows.
struct Field {
  const char* name;
  // A pointer to a double member lets one table row name any field of MoistAirState; the loop
  // reads it with s.*f.member.
  double MoistAirState::*member;
  double expected;
  // Half a unit of the last decimal shown, so EXPECT_NEAR passes just when the value rounds to the
  // expected figure: 0.853 with 0.0005 accepts 0.8525 to 0.8535. Zero demands the exact double,
  // used where an input is passed straight through.
  double halfUnit;
};

// One call of the solver and the fields it must reproduce; fields not listed are not checked for
// that example.
struct Example {
  const char* name;
  KnownConditionMode mode;
  // The two known values, in the order the mode takes them.
  double first, second;
  std::vector<Field> fields;
};

TEST(SolveKnownCondition, ReproducesTheWorkedExamples) {
  // The mode 6 rows pin the percent rule. 69 is above 1 and so means 0.69, and 1.5 is above 1 and
  // so means 1.5 %, giving 0.015, not 150 %. With a first value of 10, the humidity ratio expected
  // is 10 × 0.69 = 6.9.
  const Example examples[] = {
      {"mode 1 sample, 23 °C and 0.6",
       DryBulbRelHumidity,
       23,
       0.6,
       {{"SatVapourPressure", &MoistAirState::SatVapourPressure, 2810.44, 0.005},
        {"VapourPressure", &MoistAirState::VapourPressure, 1686.27, 0.005},
        {"HumidityRatio", &MoistAirState::HumidityRatio, 10.53, 0.005},
        {"Enthalpy", &MoistAirState::Enthalpy, 49.99, 0.005},
        {"SpecVolume", &MoistAirState::SpecVolume, 0.853, 0.0005},
        {"WetBulbTemp", &MoistAirState::WetBulbTemp, 17.67, 0.005},
        {"DewPointTemp", &MoistAirState::DewPointTemp, 14.66, 0.005},
        {"RelativeHumidity", &MoistAirState::RelativeHumidity, 0.6, 0}}},
      {"mode 2 sample, 25 °C and 23.6 °C",
       DryBulbWetBulb,
       25,
       23.6,
       {{"SatVapourPressure", &MoistAirState::SatVapourPressure, 3169.22, 0.005},
        {"HumidityRatio", &MoistAirState::HumidityRatio, 17.83, 0.005},
        {"Enthalpy", &MoistAirState::Enthalpy, 70.64, 0.005},
        {"SpecVolume", &MoistAirState::SpecVolume, 0.869, 0.0005},
        {"RelativeHumidity", &MoistAirState::RelativeHumidity, 0.8908, 0.00005},
        {"VapourPressure", &MoistAirState::VapourPressure, 2823.23, 0.005},
        {"DewPointTemp", &MoistAirState::DewPointTemp, 22.96, 0.005}}},
      {"mode 6 at 69 % is read as a percentage",
       SatHumidityRelHumidity,
       10,
       69,
       {{"RelativeHumidity", &MoistAirState::RelativeHumidity, 0.69, 0},
        {"HumidityRatio", &MoistAirState::HumidityRatio, 6.9, 1e-12}}},
      {"mode 6 at 1.5 is 1.5 %",
       SatHumidityRelHumidity,
       10,
       1.5,
       {{"RelativeHumidity", &MoistAirState::RelativeHumidity, 0.015, 0}}},
  };
  for (const auto& ex : examples) {
    // Names the example in any failure reported from the nested loop, alongside the field's own
    // trace.
    SCOPED_TRACE(ex.name);
    const MoistAirState s = SolveKnownCondition(ex.mode, ex.first, ex.second, kStandardPa);
    for (const auto& f : ex.fields) {
      SCOPED_TRACE(f.name);
      // The member pointer selects the field; the check passes when it lies within halfUnit of the
      // expected value.
      EXPECT_NEAR(s.*f.member, f.expected, f.halfUnit);
    }
  }
}

TEST(SolveKnownCondition, PercentRuleInModesOneAndSix) {
  // A relative humidity above 1 is a percentage; 1 and below are fractions, in both modes that
  // take one. The two spellings of the same humidity give the same bits.
  for (auto mode : {DryBulbRelHumidity, SatHumidityRelHumidity}) {
    SCOPED_TRACE(mode);
    // Each mode gets the first value of its own sample, since the same number means a different
    // quantity in the two modes.
    const double first = mode == DryBulbRelHumidity ? 23 : 10;
    // 60 / 100 rounds to the same double as the literal 0.6, so scaling the percentage before any
    // other step lets both calls match to the bit.
    EXPECT_TRUE(SameBits(SolveKnownCondition(mode, first, 60, kStandardPa),
                         SolveKnownCondition(mode, first, 0.6, kStandardPa)));
    // Exactly 1 is still read as a fraction, meaning saturation, and not as 1 %.
    EXPECT_EQ(SolveKnownCondition(mode, first, 1, kStandardPa).RelativeHumidity, 1.0);
    // A fraction below 1 comes back unchanged, with no scaling.
    EXPECT_EQ(SolveKnownCondition(mode, first, 0.999, kStandardPa).RelativeHumidity, 0.999);
  }
  // At 100 % the vapour pressure is the saturation pressure (mode 1) ...
  const MoistAirState m1 = SolveKnownCondition(DryBulbRelHumidity, 23, 100, kStandardPa);
  // Exact equality, not near: at 100 % no rounding may separate the vapour pressure from the
  // saturation pressure.
  EXPECT_EQ(m1.VapourPressure, m1.SatVapourPressure);
  EXPECT_GT(m1.HumidityRatio, 0.0);
  // ... and in mode 6 saturated air has its dry bulb at its dew point.
  const MoistAirState m6 = SolveKnownCondition(SatHumidityRelHumidity, 10, 1, kStandardPa);
  EXPECT_EQ(m6.SatVapourPressure, m6.VapourPressure);
  EXPECT_EQ(m6.DryBulbTemp, m6.DewPointTemp);
}

// Rebuilds each mode's humidity ratio from the public psychro functions and requires the solver's
// g/kg value to be exactly a thousand times it.
TEST(SolveKnownCondition, HumidityRatioIsExactlyAThousandTimesW) {
  struct Row {
    const char* name;
    KnownConditionMode mode;
    double first, second;
    double w;  // kg/kg, from the mode's own relation
  };
  // A total pressure other than standard, so a chain that ignored the given pressure would not
  // match.
  const double p = 95000;
  const double ps23 = SaturationPressure(23);
  const double ps22 = SaturationPressure(22);
  // Mode 5's relative humidity: the saturation pressure at the 12.3 dew point over that at the 22
  // dry bulb.
  const double rh5 = Quotient(SaturationPressure(12.3), ps22);
  // Mode 7's second value is a saturation humidity ratio; this turns it back into the saturation
  // pressure it implies at p.
  const double ps7 = VapourPressureFromRatio(p, 15);
  // Mode 7's relative humidity: the saturation pressure at the dew point of 9 over the saturation
  // pressure just derived.
  const double rh7 = Quotient(SaturationPressure(9), ps7);
  const Row rows[] = {
      {"mode 1", DryBulbRelHumidity, 23, 0.47, HumidityRatioFromRH(ps23, 0.47, p)},
      {"mode 5", DryBulbDewPoint, 22, 12.3, HumidityRatioFromRH(ps22, rh5, p)},
      {"mode 7", DewPointSatHumidity, 9, 15, HumidityRatioFromRH(ps7, rh7, p)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const MoistAirState s = SolveKnownCondition(row.mode, row.first, row.second, p);
    // The product is formed in long double and rounded once to double. EXPECT_EQ then asks for
    // that very double, not one within rounding of it.
    EXPECT_EQ(s.HumidityRatio, static_cast<double>(1000.0L * row.w));
  }
}

TEST(SolveKnownCondition, SaturatedStatesCloseUp) {
  // Equal dry bulb and dew point: both pressures come from one relation on one value.
  const MoistAirState m5 = SolveKnownCondition(DryBulbDewPoint, 21.7, 21.7, kStandardPa);
  // Exactly 1.0: the same saturation relation applied to the same 21.7 gives two equal pressures,
  // whose quotient is 1.
  EXPECT_EQ(m5.RelativeHumidity, 1.0);
  // Equal dry and wet bulb: the psychrometric equation gives the saturation ratio at that
  // temperature (1.805 − 4.186 = −2.381), within rounding.
  const double pw = SaturationPressure(24);
  const MoistAirState m2 = SolveKnownCondition(DryBulbWetBulb, 24, 24, kStandardPa);
  // With the dry bulb equal to the wet bulb, the expected ratio is the saturation ratio at 24,
  // written here as 621.98 · pw / (p − pw) in g/kg.
  EXPECT_NEAR(m2.HumidityRatio, 621.98 * pw / (kStandardPa - pw), 1e-12);
  // The relative humidity derived from that ratio is only checked to within 0.01.
  EXPECT_NEAR(m2.RelativeHumidity, 1.0, 0.01);
}

TEST(SolveKnownCondition, EnthalpyOnlyFillsEnthalpyAndWetBulb) {
  // The second value is 1e308, yet the result below must hold nothing but an enthalpy and a wet
  // bulb.
  const MoistAirState s = SolveKnownCondition(EnthalpyOnly, 42, 1e308, kStandardPa);
  EXPECT_EQ(s.Enthalpy, 42.0);
  EXPECT_NEAR(s.WetBulbTemp, 14.959, 0.0005);
  // A default-constructed state with just the two filled fields copied in. The byte comparison
  // then fails if any other field was written.
  MoistAirState expected;
  expected.Enthalpy = s.Enthalpy;
  expected.WetBulbTemp = s.WetBulbTemp;
  EXPECT_TRUE(SameBits(s, expected));
}

// The sample values each mode's prompts start with (the one-value mode's wet bulb alone).
struct Sample {
  KnownConditionMode mode;
  double first, second;
};
// One sample per mode, eight in all, shared by the plausibility test and the wet-bulb pressure
// test. EnthalpyOnly's second value is 0 and only fills the slot.
constexpr Sample kSamples[] = {{EnthalpyHumidityRatio, 9.44, 3.7743},
                               {DryBulbRelHumidity, 23, 0.6},
                               {DryBulbWetBulb, 25, 23.6},
                               {DryBulbHumidityRatio, 25, 10},
                               {EnthalpyOnly, 42, 0},
                               {DryBulbDewPoint, 22, 21},
                               {SatHumidityRelHumidity, 10, 0.69},
                               {DewPointSatHumidity, 19, 15}};

TEST(SolveKnownCondition, EveryModesSampleIsPlausibleAir) {
  for (const auto& s : kSamples) {
    // EnthalpyOnly fills only enthalpy and wet bulb, so the range checks below do not apply to it.
    if (s.mode == EnthalpyOnly) continue;
    SCOPED_TRACE(s.mode);
    const MoistAirState state = SolveKnownCondition(s.mode, s.first, s.second, kStandardPa);
    // Unsaturated room air: a dew point below the dry bulb (within the dew-point fit's error), a
    // vapour pressure below the saturation pressure, and the specific volume of air near 20 °C.
    EXPECT_LT(state.DewPointTemp, state.DryBulbTemp + 0.2);
    EXPECT_GT(state.RelativeHumidity, 0.0);
    EXPECT_LT(state.RelativeHumidity, 1.0);
    EXPECT_LT(state.VapourPressure, state.SatVapourPressure);
    // The expected specific volumes, such as 0.853 and 0.869 above, lie inside this 0.75 to 0.9
    // band.
    EXPECT_GT(state.SpecVolume, 0.75);
    EXPECT_LT(state.SpecVolume, 0.9);
    // The wet bulb lies between the dew point and the dry bulb.
    EXPECT_LE(state.WetBulbTemp, state.DryBulbTemp);
    EXPECT_GE(state.WetBulbTemp, state.DewPointTemp - 0.2);
  }
}

TEST(SolveKnownCondition, DryAndWetBulbAgreeWithTheAshraePsychrometricEquation) {
  // The textbook form (ASHRAE Fundamentals, SI): W = ((2501 − 2.326·tw)·Ws − 1.006·(t − tw)) /
  // (2501 + 1.86·t − 4.186·tw), with Ws = 0.621945·pws / (p − pws). Nimbrel's chain uses rounder
  // specific heats (1.0 and 1.805), which moves W by well under 1 % in the range of comfort air.
  struct Row {
    const char* name;
    double t, tw, p;
  };
  const Row rows[] = {{"25 °C / 18.5 °C at 95 kPa", 25, 18.5, 95000},
                      {"sample 25 °C / 23.6 °C", 25, 23.6, kStandardPa},
                      {"hot and dry, 35 °C / 20 °C", 35, 20, kStandardPa},
                      {"cool, 10 °C / 7 °C", 10, 7, kStandardPa}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The saturation pressure at the wet bulb, used with the row's own total pressure below.
    const double pws = SaturationPressure(row.tw);
    // The saturation humidity ratio at the wet bulb, in kg/kg.
    const double ws = 0.621945 * pws / (row.p - pws);
    const double w = ((2501 - 2.326 * row.tw) * ws - 1.006 * (row.t - row.tw)) /
                     (2501 + 1.86 * row.t - 4.186 * row.tw);
    const MoistAirState s = SolveKnownCondition(DryBulbWetBulb, row.t, row.tw, row.p);
    // The solver reports g/kg, so the textbook kg/kg value is scaled by 1000. The quotient must
    // lie within 1 % of one.
    EXPECT_NEAR(s.HumidityRatio / (1000 * w), 1.0, 0.01);
  }
}

struct FaultCase {
  const char* name;
  KnownConditionMode mode;
  double first, second, p;
  // The exception type the row expects; the switch below maps each kind to its EXPECT_THROW.
  enum Kind { kInvalid, kZeroDivide, kOverflow } kind;
};

TEST(SolveKnownCondition, FaultsEndTheCalculationWithTheirKind) {
  // Used as the total pressure in one row. There p − pws at the 30 degree wet bulb is zero, so the
  // saturation ratio divides by zero.
  const double pwAt30 = SaturationPressure(30);
  const FaultCase cases[] = {
      {"mode 6 at 0 % divides 0 by 0", SatHumidityRelHumidity, 10, 0, kStandardPa,
       FaultCase::kInvalid},
      {"mode 2 at the wet bulb's own pressure", DryBulbWetBulb, 35, 30, pwAt30,
       FaultCase::kZeroDivide},
      {"mode 3 with no vapour: ln 0 for the dew point", DryBulbHumidityRatio, 25, 0, kStandardPa,
       FaultCase::kZeroDivide},
      {"mode 3 with a negative ratio: ln of a negative vapour pressure", DryBulbHumidityRatio, 25,
       -5, kStandardPa, FaultCase::kInvalid},
      {"mode 0 with no wet bulb still faults at the dew point after it", EnthalpyHumidityRatio,
       -200, 0, kStandardPa, FaultCase::kZeroDivide},
      {"mode 1 below absolute zero", DryBulbRelHumidity, -300, 0.5, kStandardPa,
       FaultCase::kInvalid},
      {"mode 7 with no saturation ratio: ln 0 for the dry bulb", DewPointSatHumidity, 19, 0,
       kStandardPa, FaultCase::kZeroDivide},
      {"mode 3 at 1e300 °C: the ice form gives 0 Pa to divide by", DryBulbHumidityRatio, 1e300, 10,
       kStandardPa, FaultCase::kZeroDivide},
      {"mode 3 with a huge ratio overflows the enthalpy", DryBulbHumidityRatio, 20, 1e308,
       kStandardPa, FaultCase::kOverflow},
      {"mode 1 with a huge humidity overflows the vapour pressure", DryBulbRelHumidity, 20, 1e308,
       1e308, FaultCase::kOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Wrapped in a lambda so each EXPECT_THROW gets a single expression; the result is discarded.
    const auto solve = [&] { SolveKnownCondition(c.mode, c.first, c.second, c.p); };
    switch (c.kind) {
      case FaultCase::kInvalid:
        EXPECT_THROW(solve(), EInvalidOp);
        break;
      case FaultCase::kZeroDivide:
        EXPECT_THROW(solve(), EZeroDivide);
        break;
      case FaultCase::kOverflow:
        EXPECT_THROW(solve(), EOverflow);
        break;
    }
    // After the throw, every floating-point flag except inexact and underflow must be clear, so a
    // fault leaves no invalid, divide-by-zero or overflow flag for the next case.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT & ~FE_UNDERFLOW), 0);
  }
}

TEST(SolveKnownCondition, AFaultLeavesNothingBehind) {
  // A reference result taken before any failure. After each kind of failure the same call must
  // give the same bytes, so no failed call changes what a later one computes.
  const MoistAirState before = SolveKnownCondition(DryBulbWetBulb, 25, 23.6, kStandardPa);
  EXPECT_THROW(SolveKnownCondition(SatHumidityRelHumidity, 10, 0, kStandardPa), EInvalidOp);
  EXPECT_TRUE(SameBits(SolveKnownCondition(DryBulbWetBulb, 25, 23.6, kStandardPa), before));
  EXPECT_THROW(SolveKnownCondition(DewPointSatHumidity, 19, 0, kStandardPa), EZeroDivide);
  EXPECT_TRUE(SameBits(SolveKnownCondition(DryBulbWetBulb, 25, 23.6, kStandardPa), before));
  // An impossible state rather than a floating-point fault: 150 °C at 60 % gives a vapour pressure
  // above the total.
  EXPECT_THROW(SolveKnownCondition(DryBulbRelHumidity, 150, 0.6, kStandardPa), EImpossibleState);
  EXPECT_TRUE(SameBits(SolveKnownCondition(DryBulbWetBulb, 25, 23.6, kStandardPa), before));
  EXPECT_THROW(SolveKnownCondition(DryBulbHumidityRatio, 20, 1e308, kStandardPa), EOverflow);
  EXPECT_TRUE(SameBits(SolveKnownCondition(DryBulbWetBulb, 25, 23.6, kStandardPa), before));
}

// Values that describe no air are refused with the first real cause, word for word. Each row is
// reached without a floating-point fault on the way.
TEST(SolveKnownCondition, RefusesStatesThatCannotExist) {
  struct Row {
    const char* name;
    KnownConditionMode mode;
    double first, second, p;
    // The exact text the error must carry, compared as a whole string.
    const char* message;
  };
  const Row rows[] = {
      {"zero pressure, before any step", DryBulbHumidityRatio, 25, 10, 0, kPressureNotPositiveText},
      {"negative pressure", DryBulbRelHumidity, 23, 0.6, -5000, kPressureNotPositiveText},
      {"the one-value mode checks the pressure too", EnthalpyOnly, 42, 0, 0,
       kPressureNotPositiveText},
      {"150 °C at 60 %: the vapour pressure exceeds the total, not the wet bulb",
       DryBulbRelHumidity, 150, 0.6, kStandardPa, kVapourPressureAtTotalText},
      {"a dew point above boiling", DryBulbDewPoint, 120, 110, kStandardPa,
       kVapourPressureAtTotalText},
      {"a wet bulb above the dry bulb", DryBulbWetBulb, 20, 30, kStandardPa,
       kRelativeHumidityAboveSaturationText},
      {"a dew point above the dry bulb", DryBulbDewPoint, 22, 23, kStandardPa,
       kRelativeHumidityAboveSaturationText},
      {"more vapour than the air holds at its dry bulb", DryBulbHumidityRatio, 20, 20, kStandardPa,
       kRelativeHumidityAboveSaturationText},
      {"enthalpy and ratio in fog", EnthalpyHumidityRatio, 50, 30, kStandardPa,
       kRelativeHumidityAboveSaturationText},
      {"100.5 % read as a percentage", DryBulbRelHumidity, 23, 100.5, kStandardPa,
       kRelativeHumidityAboveSaturationText},
      {"150 % of the saturation ratio", SatHumidityRelHumidity, 10, 150, kStandardPa,
       kRelativeHumidityAboveSaturationText},
      {"a 95 °C dew point with 15 g/kg at saturation", DewPointSatHumidity, 95, 15, kStandardPa,
       kRelativeHumidityAboveSaturationText},
      {"fog is named before the missing wet bulb", DryBulbDewPoint, -150, -140, kStandardPa,
       kRelativeHumidityAboveSaturationText},
      {"no wet bulb below saturated air at -100 °C", DryBulbDewPoint, -150, -160, kStandardPa,
       kNoWetBulbText},
      {"no wet bulb in the one-value mode", EnthalpyOnly, -200, 0, kStandardPa, kNoWetBulbText},
      {"no saturated air at a thousandth of a pascal", EnthalpyOnly, 42, 0, 1e-3,
       kNoSaturatedAirText},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Only EImpossibleState is caught. Any other exception escapes, and gtest counts it as a
    // failure of this test.
    try {
      SolveKnownCondition(row.mode, row.first, row.second, row.p);
      // Reached only when the call returned normally; the flag check below still runs for the row.
      ADD_FAILURE() << "no error";
    } catch (const EImpossibleState& e) {
      EXPECT_EQ(e.Message(), row.message);
    }
    // None of the invalid, divide-by-zero or overflow flags may be set once the refusal has been
    // thrown.
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
  }
}

// Saturation is the upper limit itself. The relative humidity must come out exactly 1, and the
// call must not throw.
TEST(SolveKnownCondition, SaturatedInputsStillPass) {
  EXPECT_EQ(SolveKnownCondition(DryBulbDewPoint, 21.7, 21.7, kStandardPa).RelativeHumidity, 1.0);
  // In mode 1, 1 is the fraction 1; in mode 6, 100 is read as 100 %. Both land on exactly 1.0.
  EXPECT_EQ(SolveKnownCondition(DryBulbRelHumidity, 23, 1, kStandardPa).RelativeHumidity, 1.0);
  EXPECT_EQ(SolveKnownCondition(SatHumidityRelHumidity, 10, 100, kStandardPa).RelativeHumidity,
            1.0);
}

// The wet bulb follows the pressure: saturated air of the state's enthalpy at that pressure,
// keeping the table's calibration. Rough figures from the psychrometric equation are within a
// few tenths; the table alone was 2.8 °C off at 80 kPa.
TEST(SolveKnownCondition, WetBulbFollowsThePressure) {
  struct Row {
    const char* name;
    double t, phi, p;
    // A rough wet bulb from the psychrometric equation; the result must lie within 0.1 of it.
    double roughWetBulb;
  };
  const Row rows[] = {{"80 kPa, 30 °C, 40 %", 30, 0.4, 80000, 19.2},
                      {"60 kPa, 23 °C, 60 %", 23, 0.6, 60000, 16.8}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const MoistAirState s = SolveKnownCondition(DryBulbRelHumidity, row.t, row.phi, row.p);
    // Must equal, to the bit, what the pressure-aware lookup gives for the state's own enthalpy at
    // the row's pressure.
    EXPECT_EQ(s.WetBulbTemp, WetBulbFromEnthalpyAt(s.Enthalpy, row.p));
    EXPECT_NEAR(s.WetBulbTemp, row.roughWetBulb, 0.1);
    EXPECT_LT(s.WetBulbTemp, s.DryBulbTemp);
    // At these unsaturated states the wet bulb lies strictly between the dew point and the dry
    // bulb.
    EXPECT_GT(s.WetBulbTemp, s.DewPointTemp);
  }
  // At standard pressure every chain that looks the wet bulb up still reads the table itself,
  // to the bit (mode 2 takes its wet bulb as given).
  for (const auto& sample : kSamples) {
    // Mode 2 takes the wet bulb as an input, so there is no lookup to compare.
    if (sample.mode == DryBulbWetBulb) continue;
    SCOPED_TRACE(sample.mode);
    const MoistAirState s =
        SolveKnownCondition(sample.mode, sample.first, sample.second, kStandardPa);
    // At standard pressure the result must equal the plain table lookup to the bit. This includes
    // EnthalpyOnly, whose enthalpy is its first value.
    EXPECT_EQ(s.WetBulbTemp, WetBulbFromEnthalpy(s.Enthalpy));
  }
}

}  // namespace
}  // namespace nimbrel
