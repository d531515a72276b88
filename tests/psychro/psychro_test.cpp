// SPDX-License-Identifier: MIT
#include "psychro/psychro.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "faults/errors.hpp"

namespace nimbrel {
namespace {

// A reference value given to a number of decimals: the result must round to it.
struct Case {
  const char* name;
  std::function<double()> compute;
  double expected;
  double halfUnit;  // half a unit in the last given digit
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.compute(), c.expected, c.halfUnit);
  }
}

TEST(SaturationPressure, ChoosesTheFormByTemperatureAndMatchesReferenceValues) {
  ExpectCases({
      {"0 °C takes the water form", [] { return SaturationPressure(0); }, 611.21, 0.005},
      {"just below 0 °C takes the ice form", [] { return SaturationPressure(-0.001); }, 611.10,
       0.005},
      {"100 °C takes the water form", [] { return SaturationPressure(100); }, 101418.72, 0.005},
      // 101418.72 Pa plus 0.001 K at the boiling slope of 3.62 kPa/K.
      {"just above 100 °C the water form goes on", [] { return SaturationPressure(100.001); },
       101422.34, 0.005},
      {"20 °C", [] { return SaturationPressure(20); }, 2338.80, 0.005},
      {"-20 °C", [] { return SaturationPressure(-20); }, 103.26, 0.005},
      {"triple point, water form", [] { return SaturationPressure(0.01); }, 611.657, 0.0005},
  });
}

TEST(SaturationPressure, AbsoluteZeroIsTheEdgeOfTheDomain) {
  // T is then a tiny positive double, and the exponential underflows silently to 0.
  EXPECT_EQ(SaturationPressure(-273.15), 0.0);
  EXPECT_THROW(SaturationPressure(-274), EInvalidOp);
  EXPECT_THROW(SaturationPressure(-1e308), EInvalidOp);
  // Far above its range the water form falls back towards 0 instead of overflowing.
  EXPECT_EQ(SaturationPressure(1e308), 0.0);
  EXPECT_GT(SaturationPressure(830), 0.0);
}

// Above 100 °C the over-water form stays with the steam tables (IAPWS-IF97 saturation pressures,
// rounded to 0.1 kPa), where the over-ice form was more than three times too high at 150 °C.
TEST(SaturationPressure, AboveBoilingFollowsTheSteamTables) {
  struct Row {
    double t;
    double steamTablePa;
  };
  for (const Row& row : {Row{120, 198670}, Row{150, 476160}, Row{200, 1554900}}) {
    SCOPED_TRACE(row.t);
    EXPECT_NEAR(SaturationPressure(row.t), row.steamTablePa, row.steamTablePa * 5e-4);
  }
  // The form joins itself at 100 °C: a step of 1e-9 K moves the pressure by about 3.6e-6 Pa.
  EXPECT_NEAR(SaturationPressure(std::nextafter(100.0, 200.0)), SaturationPressure(100), 1e-6);
}

TEST(DewPointFromPressure, SplitsAt611Point7AndIsNoExactInverse) {
  ExpectCases({
      {"611.7 Pa takes the frost-point piece", [] { return DewPointFromPressure(611.7); }, -0.10,
       0.005},
      {"611.71 Pa takes the dew-point piece", [] { return DewPointFromPressure(611.71); }, 0.15,
       0.005},
      {"saturation pressure at 20 °C", [] { return DewPointFromPressure(2338.80); }, 19.86, 0.005},
  });
  EXPECT_NEAR(DewPointFromPressure(611.7), -0.097, 0.0005);
  // Every positive pressure, however small, has a dew point: the logarithm of the smallest
  // subnormal does not fault.
  EXPECT_NO_THROW(DewPointFromPressure(4.9e-324));
}

TEST(DewPointFromPressure, LogarithmFaults) {
  EXPECT_THROW(DewPointFromPressure(0), EZeroDivide);
  EXPECT_THROW(DewPointFromPressure(-0.0), EZeroDivide);
  EXPECT_THROW(DewPointFromPressure(-1), EInvalidOp);
}

TEST(MoistAirRelations, ReferenceValues) {
  ExpectCases({
      {"humidity ratio at 50 %", [] { return HumidityRatioFromRH(2338.80, 0.5, 101325); },
       0.0072624, 0.00000005},
      {"relative humidity back",
       [] { return RelativeHumidityFromRatio(2338.80, 0.0072624, 101325); }, 0.5, 0.000005},
      {"enthalpy", [] { return EnthalpyFromRatio(20, 0.0072624); }, 38.62, 0.005},
      {"dry bulb from enthalpy", [] { return DryBulbFromEnthalpy(50, 10); }, 24.31, 0.005},
      {"enthalpy round trip", [] { return EnthalpyFromRatio(DryBulbFromEnthalpy(50, 10), 0.010); },
       50, 1e-9},
      {"vapour pressure", [] { return VapourPressureFromRatio(101325, 10); }, 1603.29, 0.005},
      {"specific volume, moist", [] { return SpecificVolume(101325, 20, 10); }, 0.8439, 0.00005},
      {"specific volume, dry", [] { return SpecificVolume(101325, 20, 0); }, 0.8305, 0.00005},
      {"quotient is first over second", [] { return Quotient(1603.29, 2338.80); }, 0.6855, 0.00005},
      {"product", [] { return Product(2810.44, 0.6); }, 1686.264, 0.0005},
  });
}

TEST(MoistAirRelations, FaultsNameTheirKind) {
  const double p = 101325;
  EXPECT_THROW(HumidityRatioFromRH(p, 1, p), EZeroDivide);
  EXPECT_THROW(HumidityRatioFromRH(0, 1, 0), EInvalidOp);
  EXPECT_LT(HumidityRatioFromRH(2 * p, 1, p), 0.0);  // vapour above p: negative, no fault
  EXPECT_THROW(RelativeHumidityFromRatio(0, 0.01, p), EZeroDivide);
  EXPECT_THROW(RelativeHumidityFromRatio(0, 0, p), EInvalidOp);
  EXPECT_THROW(SpecificVolume(0, 20, 10), EZeroDivide);
  EXPECT_THROW(Quotient(1, 0), EZeroDivide);
  EXPECT_THROW(Quotient(0, 0), EInvalidOp);
  EXPECT_THROW(Product(1e300, 1e300), EOverflow);
  EXPECT_THROW(EnthalpyFromRatio(1e300, 1e300), EOverflow);
  // The extended format holds what a double cannot, but the stored result still overflows.
  EXPECT_THROW(Quotient(1e300, 1e-300), EOverflow);
  // Underflow is silent and gives 0 or a subnormal.
  EXPECT_EQ(Product(1e-300, 1e-300), 0.0);
}

TEST(MoistAirRelations, FaultLeavesTheUnitClean) {
  EXPECT_THROW(Quotient(0, 0), EInvalidOp);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
  EXPECT_THROW(DewPointFromPressure(0), EZeroDivide);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

TEST(WetBulbFromEnthalpy, InterpolatesInTheTable) {
  ExpectCases({
      {"0 °C entry", [] { return WetBulbFromEnthalpy(9.473); }, 0, 0},
      {"20 °C entry", [] { return WetBulbFromEnthalpy(57.555); }, 20, 0},
      {"between 17 and 18", [] { return WetBulbFromEnthalpy(50); }, 17.673, 0.0005},
      {"between 14 and 15", [] { return WetBulbFromEnthalpy(42); }, 14.959, 0.0005},
      {"first entry", [] { return WetBulbFromEnthalpy(-40.037); }, -40, 0},
      {"just below the last entry", [] { return WetBulbFromEnthalpy(175.264); }, 40.9999, 0.00005},
      {"below the table", [] { return WetBulbFromEnthalpy(-40.04); }, 100, 0},
      {"the last entry is outside", [] { return WetBulbFromEnthalpy(175.265); }, 100, 0},
      {"far above", [] { return WetBulbFromEnthalpy(200); }, 100, 0},
  });
}

TEST(WetBulbFromEnthalpy, IntervalsAreClosedBelowAndOpenAbove) {
  const auto& table = WetBulbEnthalpyTable;
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    SCOPED_TRACE(i);
    const double atEntry = static_cast<double>(i) - 40;
    EXPECT_EQ(WetBulbFromEnthalpy(table[i]), atEntry);
    const double justBelow = std::nextafter(table[i], -1e9);
    const double below = WetBulbFromEnthalpy(justBelow);
    if (i == 0) {
      EXPECT_EQ(below, 100.0);
    } else {
      // Just below an entry the previous interval interpolates to within rounding of its top.
      EXPECT_LE(below, atEntry);
      EXPECT_GT(below, atEntry - 1);
      EXPECT_LT(WetBulbFromEnthalpy(table[i] - 1e-6), atEntry);
    }
  }
}

TEST(WetBulbEnthalpyTable, FollowsTheSaturatedEnthalpyOfTheRelations) {
  // Entry i is the enthalpy of saturated air at i − 40 °C and 101325 Pa. The table was computed
  // with slightly different constants, so it lies above our relations by a smooth margin, from
  // about 0.03 kJ/kg near 5 °C to 0.51 at 41 °C. A mistyped digit breaks that smoothness: the
  // margin's second difference stays within 0.007 kJ/kg for the true table (the entries are
  // rounded to 0.001), so a slip of 0.01 in one entry shows at twice its size.
  const auto& table = WetBulbEnthalpyTable;
  std::vector<double> margin;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const double t = static_cast<double>(i) - 40;
    const double saturated =
        EnthalpyFromRatio(t, HumidityRatioFromRH(SaturationPressure(t), 1, 101325));
    margin.push_back(table[i] - saturated);
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(static_cast<int>(i) - 40);
    EXPECT_GT(margin[i], 0.025);
    EXPECT_LT(margin[i], 0.52);
    if (i + 1 < table.size()) {
      EXPECT_GT(table[i + 1], table[i]);
    }
    if (i > 0 && i + 1 < table.size()) {
      EXPECT_LT(std::fabs(margin[i - 1] - 2 * margin[i] + margin[i + 1]), 0.01);
    }
  }
}

TEST(HumidityRatioWhereAirExists, IsTheRelationWhereAirCanExistAndEmptyElsewhere) {
  struct Row {
    const char* name;
    double ps, phi, p;
    bool exists;
  };
  const double p = 101325;
  const Row rows[] = {
      {"23 °C at 60 %", 2810.44, 0.6, p, true},
      {"dry air", 2810.44, 0, p, true},
      {"saturated at 100 °C below its boiling pressure", 101418.72, 1, 101418.73, true},
      {"vapour pressure equal to the total pressure", p, 1, p, false},
      {"vapour pressure above the total pressure", 2 * p, 1, p, false},
      {"no pressure at all", 611.21, 0.5, 0, false},
      {"negative pressure", 611.21, 0.5, -1000, false},
      {"negative humidity", 2810.44, -0.1, p, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<double> w = HumidityRatioWhereAirExists(row.ps, row.phi, row.p);
    ASSERT_EQ(w.has_value(), row.exists);
    if (row.exists) {
      EXPECT_EQ(*w, HumidityRatioFromRH(row.ps, row.phi, row.p));
      EXPECT_GE(*w, 0.0);
    }
  }
  // Where it exists it is the textbook ratio 0.622·pv / (p − pv).
  EXPECT_NEAR(*HumidityRatioWhereAirExists(2338.80, 0.5, p), 0.0072624, 0.00000005);
}

// The wet bulb at other pressures, against a search written here: plain bisection on the
// saturated enthalpy as the relations store it, 200 halvings of [-100 °C, the boiling point).
long double SaturationTemperatureByBisection(double h, double p) {
  long double lo = -100, hi = 200;
  for (int i = 0; i < 200; ++i) {
    const long double mid = (lo + hi) / 2;
    const double t = static_cast<double>(mid);
    const double ps = SaturationPressure(t);
    const bool above = ps >= p || EnthalpyFromRatio(t, HumidityRatioFromRH(ps, 1, p)) > h;
    (above ? hi : lo) = mid;
  }
  return lo;
}

long double ExpectedWetBulb(double h, double p) {
  const auto& table = WetBulbEnthalpyTable;
  if (h < table.front() || h >= table.back()) return SaturationTemperatureByBisection(h, p);
  return WetBulbFromEnthalpy(h) +
         (SaturationTemperatureByBisection(h, p) - SaturationTemperatureByBisection(h, 101325));
}

TEST(WetBulbFromEnthalpyAt, MatchesAnIndependentSearchAtEveryPressure) {
  // Each search is good to 1e-9 °C; the result adds two of them to the table's value.
  const double enthalpies[] = {-99, -90, -60,  -40.037, -12.3,   0,       9.0, 9.473, 10,  17,
                               42,  50,  88.8, 120,     175.264, 175.265, 220, 400,   5000};
  for (const double p : {30000.0, 60000.0, 80000.0, 95000.0, 101325.0, 110000.0, 300000.0}) {
    for (const double h : enthalpies) {
      SCOPED_TRACE(std::to_string(p) + " Pa, " + std::to_string(h) + " kJ/kg");
      EXPECT_NEAR(WetBulbFromEnthalpyAt(h, p), static_cast<double>(ExpectedWetBulb(h, p)), 3e-9);
    }
  }
}

TEST(WetBulbFromEnthalpyAt, KeepsTheTableBitForBitAtStandardPressure) {
  const auto& table = WetBulbEnthalpyTable;
  for (double h = table.front(); h < table.back(); h += 0.0731) {
    SCOPED_TRACE(h);
    EXPECT_EQ(WetBulbFromEnthalpyAt(h, 101325), WetBulbFromEnthalpy(h));
  }
  EXPECT_EQ(WetBulbFromEnthalpyAt(std::nextafter(table.back(), 0.0), 101325),
            WetBulbFromEnthalpy(std::nextafter(table.back(), 0.0)));
}

TEST(WetBulbFromEnthalpyAt, IsContinuousInThePressure) {
  for (const double h : {-40.0, -5.5, 9.473, 42.0, 99.0, 175.0}) {
    SCOPED_TRACE(h);
    EXPECT_NEAR(WetBulbFromEnthalpyAt(h, 101324.999), WetBulbFromEnthalpyAt(h, 101325), 1e-4);
    EXPECT_NEAR(WetBulbFromEnthalpyAt(h, 101325.001), WetBulbFromEnthalpyAt(h, 101325), 1e-4);
  }
}

TEST(WetBulbFromEnthalpyAt, FallsWithThePressureForOneEnthalpy) {
  // Thinner air holds more vapour per kilogram at the same vapour pressure, so saturated air of a
  // given enthalpy is colder.
  double previous = 1e9;
  for (const double p : {110000.0, 101325.0, 95000.0, 80000.0, 60000.0}) {
    const double t = WetBulbFromEnthalpyAt(50, p);
    EXPECT_LT(t, previous) << p;
    previous = t;
  }
}

TEST(WetBulbFromEnthalpyAt, RefusesWhereNoSaturatedAirHasThatEnthalpy) {
  struct Row {
    const char* name;
    double h, p;
    std::string message;
  };
  const Row rows[] = {
      {"zero pressure", 42, 0, "该状态不存在：大气压力必须大于0"},
      {"negative pressure", 42, -5000, "该状态不存在：大气压力必须大于0"},
      {"a pressure below the vapour pressure at -100 °C", 42, 1e-3,
       "该状态不存在：大气压力低于-100℃的饱和水蒸气压力"},
      {"colder than saturated air at -100 °C", -200, 101325,
       "该状态不存在：焓值低于-100℃饱和空气的焓值，无湿球温度"},
      {"beyond 200 °C at 20 bar", 1e6, 2e6, "无法计算湿球温度：饱和空气温度超过200℃"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      WetBulbFromEnthalpyAt(row.h, row.p);
      ADD_FAILURE() << "no error";
    } catch (const EImpossibleState& e) {
      EXPECT_EQ(e.Message(), row.message);
    }
    EXPECT_EQ(FindWetBulbAt(row.h, row.p).missing, row.message);
  }
  // Just above the enthalpy of saturated air at -100 °C there is a wet bulb, just above -100 °C.
  const double lowest =
      EnthalpyFromRatio(-100, HumidityRatioFromRH(SaturationPressure(-100), 1, 101325));
  EXPECT_NEAR(WetBulbFromEnthalpyAt(lowest + 1e-9, 101325), -100, 1e-8);
}

}  // namespace
}  // namespace nimbrel
