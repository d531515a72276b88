// SPDX-License-Identifier: MIT
// The steps of an air-handling unit: lines of a given ε to an end, the cooling coil both ways and
// heat recovery. Each step's defining relations are worked out here again, in long double from
// the independent relations of the support header, and the library's states are held to them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "calc/errors.hpp"
#include "calc/solver.hpp"
#include "process/process.hpp"
#include "tests/process/process_test_support.hpp"

namespace nimbrel {
namespace {

namespace ind = independent;
using ind::Real;

const char* EndName(LineEnd end) {
  switch (end) {
    case LineEnd::DryBulb:
      return "dry bulb";
    case LineEnd::RelativeHumidity:
      return "relative humidity";
    case LineEnd::HumidityRatio:
      return "humidity ratio";
    case LineEnd::Enthalpy:
      return "enthalpy";
  }
  return "";
}

// The point of the line of slope ε through `from` that the independent relations put at the end:
// closed forms for d and h, bisection along the line for t, and for φ a walk from `from` both
// ways in steps of 0.01 (g/kg and kJ/kg along the line) to the first change of side, then
// bisection; the nearer of the two crossings.
std::optional<ind::Air> IndependentLineEnd(const MoistAirState& from, double epsilon, LineEnd end,
                                           double value, double p) {
  const Real d0 = from.HumidityRatio, h0 = from.Enthalpy;
  const bool vertical = std::isinf(epsilon);
  const Real slope = vertical ? 0 : epsilon / 1000.0L;  // kJ/kg per g/kg
  const Real norm = std::sqrt(1 + slope * slope);
  // The point at distance s along the line; positive s toward higher d (higher h when vertical).
  const auto at = [&](Real s) {
    return vertical ? ind::FromEnthalpyAndRatio(h0 + s, d0, p)
                    : ind::FromEnthalpyAndRatio(h0 + slope * s / norm, d0 + s / norm, p);
  };
  switch (end) {
    case LineEnd::HumidityRatio:
      return ind::FromEnthalpyAndRatio(h0 + slope * (value - d0), value, p);
    case LineEnd::Enthalpy:
      return vertical ? ind::FromEnthalpyAndRatio(value, d0, p)
                      : ind::FromEnthalpyAndRatio(value, d0 + (value - h0) / slope, p);
    case LineEnd::DryBulb: {
      // The dry bulb changes monotonically along a straight line where d > −549 g/kg (the point
      // all isotherms pass through): bisect over d from 0 to 500 g/kg, or h from −300 to 300.
      const auto miss = [&](Real s) { return at(s).t - value; };
      return vertical ? at(ind::Bisect(miss, -300 - h0, 300 - h0))
                      : at(ind::Bisect(miss, -d0 * norm, (500 - d0) * norm));
    }
    case LineEnd::RelativeHumidity: {
      const auto miss = [&](Real s) { return at(s).phi - value; };
      std::optional<Real> nearest;
      for (const Real direction : {1.0L, -1.0L}) {
        for (Real s = 0; std::fabs(s) < 300; s += direction * 0.01L) {
          const ind::Air a = at(s + direction * 0.01L);
          if (a.t < -50 || a.t > 90 || a.d < 0) break;
          if ((miss(s) > 0) != (miss(s + direction * 0.01L) > 0)) {
            const Real found = ind::Bisect(miss, s, s + direction * 0.01L);
            if (!nearest || std::fabs(found) < std::fabs(*nearest)) nearest = found;
            break;
          }
        }
      }
      if (!nearest) return std::nullopt;
      return at(*nearest);
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Lines of a given ε to an end.

TEST(HeatMoistureLineTo, LiesOnItsLineAndMeetsItsEnd) {
  struct Row {
    const char* name;
    MoistAirState from;
    double epsilon;
    LineEnd end;
    double value;
    double p;
  };
  const MoistAirState dryHot = ByTempAndRh(35, 0.2);
  const MoistAirState warmDry = ByTempAndRh(32, 0.3);
  const MoistAirState altitude = ByTempAndRh(20, 0.2, 80000);
  const Row rows[] = {
      {"heating at constant d to 35 °C", ByTempAndRh(20, 0.5), kInf, LineEnd::DryBulb, 35,
       kStandardPa},
      {"cooling at constant d to 22 °C, the line given as +∞", ByTempAndRh(30, 0.4), kInf,
       LineEnd::DryBulb, 22, kStandardPa},
      {"−27 °C outdoor air preheated at constant d to 5 °C", ByTempAndRh(-27, 0.7), -kInf,
       LineEnd::DryBulb, 5, kStandardPa},
      {"heating at constant d to an enthalpy", ByTempAndRh(10, 0.6), kInf, LineEnd::Enthalpy, 40,
       kStandardPa},
      {"steam at 100 °C to 50 %", ByTempAndRh(22, 0.3), SteamEpsilon(100),
       LineEnd::RelativeHumidity, 0.5, kStandardPa},
      {"steam at 100 °C to 8 g/kg", ByTempAndRh(22, 0.3), SteamEpsilon(100), LineEnd::HumidityRatio,
       8, kStandardPa},
      {"water spray at the wet bulb to 90 %", warmDry, WaterEpsilon(warmDry.WetBulbTemp),
       LineEnd::RelativeHumidity, 0.9, kStandardPa},
      {"evaporative cooling to 24 °C", dryHot, WaterEpsilon(dryHot.WetBulbTemp), LineEnd::DryBulb,
       24, kStandardPa},
      {"water at 0 °C: constant enthalpy to 12 g/kg", dryHot, WaterEpsilon(0),
       LineEnd::HumidityRatio, 12, kStandardPa},
      {"a room's ε line down to an enthalpy", ByTempAndRh(26, 0.55), 10000, LineEnd::Enthalpy, 45,
       kStandardPa},
      {"a room's ε line to a dry bulb", ByTempAndRh(26, 0.55), 10000, LineEnd::DryBulb, 18,
       kStandardPa},
      {"at 80 kPa, steam at 110 °C to 40 %", altitude, SteamEpsilon(110), LineEnd::RelativeHumidity,
       0.4, 80000},
      {"−27 °C air along constant h to 90 %", ByTempAndRh(-27, 0.7), 0, LineEnd::RelativeHumidity,
       0.9, kStandardPa},
      {"nearly vertical, to a dry bulb", ByTempAndRh(20, 0.5), 1e8, LineEnd::DryBulb, 30,
       kStandardPa},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const MoistAirState s = HeatMoistureLineTo(r.from, r.epsilon, r.end, r.value, r.p);

    // On the line: the slope from `from`, worked out here.
    const Real dd = static_cast<Real>(s.HumidityRatio) - r.from.HumidityRatio;
    const Real dh = static_cast<Real>(s.Enthalpy) - r.from.Enthalpy;
    if (std::isinf(r.epsilon)) {
      EXPECT_EQ(dd, 0);
      EXPECT_NE(dh, 0);
      // Either infinity names the line; the process gets the sign of its enthalpy change.
      EXPECT_EQ(HeatMoistureRatio(r.from, s), dh > 0 ? kInf : -kInf);
    } else if (r.epsilon == 0) {
      EXPECT_EQ(dh, 0);
    } else {
      EXPECT_NEAR(static_cast<double>(dh / dd * 1000), r.epsilon, 1e-9 * std::fabs(r.epsilon));
    }

    // At its end, to 1e-9 in the end's unit.
    switch (r.end) {
      case LineEnd::DryBulb:
        EXPECT_NEAR(s.DryBulbTemp, r.value, 1e-9);
        break;
      case LineEnd::RelativeHumidity:
        EXPECT_NEAR(s.RelativeHumidity, r.value, 1e-9);
        break;
      case LineEnd::HumidityRatio:
        EXPECT_EQ(s.HumidityRatio, r.value);
        break;
      case LineEnd::Enthalpy:
        EXPECT_NEAR(s.Enthalpy, r.value, 1e-9);
        break;
    }

    // What the main window gives for its h and d, to the bit.
    EXPECT_TRUE(
        SameBits(s, SolveKnownCondition(EnthalpyHumidityRatio, s.Enthalpy, s.HumidityRatio, r.p)));

    // And where the independent relations put the end.
    SCOPED_TRACE(EndName(r.end));
    const std::optional<ind::Air> expected =
        IndependentLineEnd(r.from, r.epsilon, r.end, r.value, r.p);
    ASSERT_TRUE(expected.has_value());
    ExpectSameAir(*expected, s);
  }
}

// A line through air more humid than its target leaves the target's region on both sides; the
// nearer crossing counts, whichever side it is on.
TEST(HeatMoistureLineTo, TakesTheNearerCrossingOfARelativeHumidity) {
  struct Row {
    const char* name;
    MoistAirState from;
    double epsilon;
    double target;
  };
  const Row rows[] = {
      // Up the line the air warms faster than it takes up water: 70 % lies close above; down the
      // line it passes saturation and reaches 70 % again only near d = 0.
      {"nearer above", ByTempAndRh(20, 0.8), 10000, 0.7},
      // A line nearly along the isotherm of 5 °C: drier air is reached soon at lower d.
      {"nearer below", ByTempAndRh(5, 0.6), 2600, 0.5},
      {"constant d, warmer side", ByTempAndRh(15, 0.75), kInf, 0.6},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const MoistAirState s =
        HeatMoistureLineTo(r.from, r.epsilon, LineEnd::RelativeHumidity, r.target, kStandardPa);
    const std::optional<ind::Air> expected =
        IndependentLineEnd(r.from, r.epsilon, LineEnd::RelativeHumidity, r.target, kStandardPa);
    ASSERT_TRUE(expected.has_value());
    ExpectSameAir(*expected, s);
  }
}

TEST(HeatMoistureLineTo, HumidifierSlopes) {
  struct Row {
    const char* name;
    double (*epsilonOf)(double);
    double t;
    long double expected;  // kJ/kg
  };
  const Row rows[] = {
      {"steam at 100 °C", SteamEpsilon, 100, 2500 + 1.84L * 100},
      {"superheated steam at 120 °C", SteamEpsilon, 120, 2500 + 1.84L * 120},
      {"water at 0 °C: constant enthalpy", WaterEpsilon, 0, 0},
      {"water at 15 °C", WaterEpsilon, 15, 4.19L * 15},
      {"chilled water at 7 °C", WaterEpsilon, 7, 4.19L * 7},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.epsilonOf(r.t), static_cast<double>(r.expected));
  }
}

// ---------------------------------------------------------------------------------------------
// The cooling coil.

TEST(CoolingCoil, MixesTheEnteringAirWithTheApparatusDewPoint) {
  struct Row {
    const char* name;
    MoistAirState entering;
    double adp;  // °C
    double bypass;
    double p;
  };
  const Row rows[] = {
      {"summer mix, ADP 11 °C, BF 0.1", ByTempAndRh(27.6, 0.57), 11, 0.1, kStandardPa},
      {"outdoor air, ADP 14 °C, BF 0.2", ByTempAndRh(34, 0.6), 14, 0.2, kStandardPa},
      {"BF 0: the ADP itself", ByTempAndRh(26, 0.55), 12, 0, kStandardPa},
      {"a frosting coil, ADP −2 °C, BF 0.3", ByTempAndRh(10, 0.8), -2, 0.3, kStandardPa},
      {"at 80 kPa, ADP 10 °C, BF 0.15", ByTempAndRh(28, 0.5, 80000), 10, 0.15, 80000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const MoistAirState leaving = CoolingCoil(r.entering, r.adp, r.bypass, r.p);

    // The ADP: saturated at tA as air is read from (h, d).
    const Real ps = ind::SaturationPressure(r.adp);
    const Real dA = 621.98L * ps / (r.p - ps);
    const Real hA = 1.01L * r.adp + (2500 + 1.84L * r.adp) * dA / 1000;
    const Real bf = r.bypass;
    ExpectAgrees("leaving enthalpy", bf * r.entering.Enthalpy + (1 - bf) * hA, leaving.Enthalpy);
    ExpectAgrees("leaving humidity ratio", bf * r.entering.HumidityRatio + (1 - bf) * dA,
                 leaving.HumidityRatio);
    EXPECT_TRUE(SameBits(leaving, SolveKnownCondition(EnthalpyHumidityRatio, leaving.Enthalpy,
                                                      leaving.HumidityRatio, r.p)));
    if (r.bypass == 0) {
      // The very h and d of the ADP as the solver gives it from (tA, d_A).
      const MoistAirState adp =
          SolveKnownCondition(DryBulbHumidityRatio, r.adp, leaving.HumidityRatio, r.p);
      EXPECT_EQ(leaving.Enthalpy, adp.Enthalpy);
      EXPECT_NEAR(leaving.RelativeHumidity, 1, 1e-9);
      EXPECT_NEAR(leaving.DryBulbTemp, r.adp, 1e-9);
      continue;
    }

    // Back from the two states: the same ADP and bypass factor.
    const CoilPoint back = CoilApparatusDewPoint(r.entering, leaving, r.p);
    EXPECT_NEAR(back.ApparatusDewPoint.DryBulbTemp, r.adp, 1e-9);
    EXPECT_NEAR(back.BypassFactor, r.bypass, 1e-9);
  }
}

TEST(CoilApparatusDewPoint, FindsSaturationBeyondTheLeavingAir) {
  struct Row {
    const char* name;
    MoistAirState entering, leaving;
    double p;
  };
  const Row rows[] = {
      {"summer coil", ByTempAndRh(27, 0.6), ByTempAndRh(14, 0.9), kStandardPa},
      {"outdoor air coil", ByTempAndRh(34, 0.6), ByTempAndRh(16, 0.95), kStandardPa},
      {"a dry-ish leaving state", ByTempAndRh(30, 0.5), ByTempAndRh(17, 0.8), kStandardPa},
      {"at 80 kPa", ByTempAndRh(28, 0.5, 80000), ByTempAndRh(15, 0.9, 80000), 80000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const CoilPoint point = CoilApparatusDewPoint(r.entering, r.leaving, r.p);
    const MoistAirState& adp = point.ApparatusDewPoint;

    EXPECT_NEAR(adp.RelativeHumidity, 1, 1e-9);
    // On the line from the entering air through the leaving air, beyond the leaving air.
    const Real line = (static_cast<Real>(r.leaving.Enthalpy) - r.entering.Enthalpy) /
                      (static_cast<Real>(r.leaving.HumidityRatio) - r.entering.HumidityRatio);
    const Real toAdp = (static_cast<Real>(adp.Enthalpy) - r.entering.Enthalpy) /
                       (static_cast<Real>(adp.HumidityRatio) - r.entering.HumidityRatio);
    EXPECT_NEAR(static_cast<double>(toAdp), static_cast<double>(line),
                1e-9 * std::fabs(static_cast<double>(line)));
    EXPECT_LT(adp.HumidityRatio, r.leaving.HumidityRatio);
    // The bypass factor by its definition.
    const Real bf = (static_cast<Real>(r.leaving.Enthalpy) - adp.Enthalpy) /
                    (static_cast<Real>(r.entering.Enthalpy) - adp.Enthalpy);
    EXPECT_NEAR(point.BypassFactor, static_cast<double>(bf), 1e-12);
    EXPECT_GT(point.BypassFactor, 0);
    EXPECT_LT(point.BypassFactor, 1);
    EXPECT_TRUE(SameBits(
        adp, SolveKnownCondition(EnthalpyHumidityRatio, adp.Enthalpy, adp.HumidityRatio, r.p)));

    // The first saturated point walking on from the leaving air, by the independent relations.
    const ind::Air leavingRef =
        ind::FromEnthalpyAndRatio(r.leaving.Enthalpy, r.leaving.HumidityRatio, r.p);
    const auto miss = [&](Real d) {
      return ind::FromEnthalpyAndRatio(leavingRef.h + line * (d - leavingRef.d), d, r.p).phi - 1;
    };
    Real d = leavingRef.d;
    while (miss(d - 0.01L) < 0) d -= 0.01L;
    const Real dRef = ind::Bisect(miss, d - 0.01L, d);
    ExpectSameAir(ind::FromEnthalpyAndRatio(leavingRef.h + line * (dRef - leavingRef.d), dRef, r.p),
                  adp);
  }
}

TEST(CoilApparatusDewPoint, SaturatedLeavingAirIsItsOwnDewPoint) {
  // Air on the saturation curve as (h, d) reads it: the coil's own ADP with BF 0.
  const MoistAirState entering = ByTempAndRh(26, 0.55);
  const MoistAirState onCurve = CoolingCoil(entering, 12, 0, kStandardPa);
  const CoilPoint point = CoilApparatusDewPoint(entering, onCurve, kStandardPa);
  EXPECT_TRUE(SameBits(point.ApparatusDewPoint, onCurve));
  EXPECT_EQ(point.BypassFactor, 0);
}

// ---------------------------------------------------------------------------------------------
// Heat recovery.

TEST(RecoverHeat, MovesTowardTheExhaustByEachEffectiveness) {
  struct Row {
    const char* name;
    MoistAirState outdoor, exhaust;
    double sensible, latent;
    double p;
  };
  const Row rows[] = {
      {"winter plate exchanger, sensible only", ByTempAndRh(-10, 0.8), ByTempAndRh(22, 0.4), 0.6, 0,
       kStandardPa},
      {"winter enthalpy wheel", ByTempAndRh(-10, 0.8), ByTempAndRh(22, 0.4), 0.75, 0.65,
       kStandardPa},
      {"−27 °C outdoor air, plate exchanger", ByTempAndRh(-27, 0.7), ByTempAndRh(20, 0.45), 0.5, 0,
       kStandardPa},
      {"summer enthalpy wheel", ByTempAndRh(35, 0.55), ByTempAndRh(26, 0.55), 0.7, 0.6,
       kStandardPa},
      {"no device: the outdoor air", ByTempAndRh(5, 0.6), ByTempAndRh(22, 0.4), 0, 0, kStandardPa},
      {"a perfect exchanger: the exhaust air", ByTempAndRh(5, 0.6), ByTempAndRh(22, 0.4), 1, 1,
       kStandardPa},
      {"at 80 kPa", ByTempAndRh(-5, 0.7, 80000), ByTempAndRh(21, 0.4, 80000), 0.7, 0.5, 80000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const MoistAirState s = RecoverHeat(r.outdoor, r.exhaust, r.sensible, r.latent, r.p);
    const Real t = r.outdoor.DryBulbTemp +
                   r.sensible * (static_cast<Real>(r.exhaust.DryBulbTemp) - r.outdoor.DryBulbTemp);
    const Real d =
        r.outdoor.HumidityRatio +
        r.latent * (static_cast<Real>(r.exhaust.HumidityRatio) - r.outdoor.HumidityRatio);
    EXPECT_EQ(s.DryBulbTemp, static_cast<double>(t));
    EXPECT_EQ(s.HumidityRatio, static_cast<double>(d));
    EXPECT_TRUE(SameBits(
        s, SolveKnownCondition(DryBulbHumidityRatio, s.DryBulbTemp, s.HumidityRatio, r.p)));
    // The heat the fresh air takes up (or, in summer, gives up) per kg, against the relations.
    ExpectAgrees("enthalpy", 1.01L * t + (2500 + 1.84L * t) * d / 1000, s.Enthalpy);
  }
}

// ---------------------------------------------------------------------------------------------
// Refusals, each with its message word for word.

TEST(ProcessSteps, EachRefusalHasItsMessage) {
  const MoistAirState room = ByTempAndRh(26, 0.55);
  const MoistAirState mild = ByTempAndRh(20, 0.5);
  const MoistAirState cold = ByTempAndRh(-10, 0.8), exhaust = ByTempAndRh(22, 0.4);
  struct Row {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const Row rows[] = {
      // Lines to an end.
      {"target φ 0",
       [&] { HeatMoistureLineTo(mild, kInf, LineEnd::RelativeHumidity, 0, kStandardPa); },
       kTargetRelativeHumidityText},
      {"target φ above 1",
       [&] { HeatMoistureLineTo(mild, kInf, LineEnd::RelativeHumidity, 1.01, kStandardPa); },
       kTargetRelativeHumidityText},
      {"already at the dry bulb",
       [&] { HeatMoistureLineTo(mild, kInf, LineEnd::DryBulb, 20, kStandardPa); },
       kTargetIsStartText},
      {"already at the relative humidity",
       [&] { HeatMoistureLineTo(mild, 2684, LineEnd::RelativeHumidity, 0.5, kStandardPa); },
       kTargetIsStartText},
      {"already at the humidity ratio",
       [&] {
         HeatMoistureLineTo(mild, 2684, LineEnd::HumidityRatio, mild.HumidityRatio, kStandardPa);
       },
       kTargetIsStartText},
      {"already at the enthalpy",
       [&] { HeatMoistureLineTo(mild, 0, LineEnd::Enthalpy, mild.Enthalpy, kStandardPa); },
       kTargetIsStartText},
      {"a dry bulb above 90 °C",
       [&] { HeatMoistureLineTo(mild, kInf, LineEnd::DryBulb, 95, kStandardPa); },
       kLineEndUnreachableText},
      {"a dry bulb below −50 °C",
       [&] { HeatMoistureLineTo(mild, 0, LineEnd::DryBulb, -55, kStandardPa); },
       kLineEndUnreachableText},
      // ε = 2500 + 1.84·30: the line runs along the isotherm of 30 °C, never reaching 20 °C's.
      {"a line parallel to the end's isotherm",
       [&] {
         HeatMoistureLineTo(ByTempAndRh(30, 0.3), 2500 + 1.84 * 30, LineEnd::DryBulb, 20,
                            kStandardPa);
       },
       kLineEndUnreachableText},
      {"constant d to another humidity ratio",
       [&] { HeatMoistureLineTo(mild, kInf, LineEnd::HumidityRatio, 9, kStandardPa); },
       kLineEndUnreachableText},
      {"constant h to another enthalpy",
       [&] { HeatMoistureLineTo(mild, 0, LineEnd::Enthalpy, 50, kStandardPa); },
       kLineEndUnreachableText},
      {"a negative humidity ratio",
       [&] { HeatMoistureLineTo(mild, 5000, LineEnd::HumidityRatio, -1, kStandardPa); },
       kLineEndUnreachableText},
      // At constant d the air at 90 °C still holds 1.7 % of saturation: 1 % is never reached.
      {"a relative humidity the line never meets",
       [&] { HeatMoistureLineTo(mild, kInf, LineEnd::RelativeHumidity, 0.01, kStandardPa); },
       kLineEndUnreachableText},
      {"cooling at constant d below the dew point",
       [&] { HeatMoistureLineTo(room, kInf, LineEnd::DryBulb, 10, kStandardPa); },
       kLineEndBeyondSaturationText},
      {"steam beyond saturation",
       [&] {
         HeatMoistureLineTo(mild, SteamEpsilon(100), LineEnd::HumidityRatio, 20, kStandardPa);
       },
       kLineEndBeyondSaturationText},
      {"pressure 0", [&] { HeatMoistureLineTo(mild, kInf, LineEnd::DryBulb, 30, 0); },
       kPressureNotPositiveText},

      // The coil.
      {"bypass factor below 0", [&] { CoolingCoil(room, 12, -0.01, kStandardPa); },
       kBypassFactorText},
      {"bypass factor 1", [&] { CoolingCoil(room, 12, 1, kStandardPa); }, kBypassFactorText},
      {"bypass factor NaN",
       [&] { CoolingCoil(room, 12, std::numeric_limits<double>::quiet_NaN(), kStandardPa); },
       kBypassFactorText},
      // The room air's dew point is about 16.1 °C.
      {"ADP above the dew point", [&] { CoolingCoil(room, 17, 0.1, kStandardPa); }, kCoilDryText},
      // At 80 kPa water boils near 93.5 °C: no air is saturated at 95 °C.
      {"ADP above the boiling point",
       [&] { CoolingCoil(ByTempAndRh(26, 0.55, 80000), 95, 0.1, 80000); }, kCoilDryText},
      // Nearly saturated warm air and a cold ADP: the chord between them passes through fog.
      {"leaving air in fog", [&] { CoolingCoil(ByTempAndRh(35, 0.95), 2, 0.5, kStandardPa); },
       kCoilLeavingBeyondSaturationText},
      {"coil pressure 0", [&] { CoolingCoil(room, 12, 0.1, 0); }, kPressureNotPositiveText},
      {"leaving air not drier",
       [&] { CoilApparatusDewPoint(room, ByTempAndRh(20, 0.8), kStandardPa); },
       kCoilLeavingNotDrierText},
      {"leaving air as moist as the entering air",
       [&] { CoilApparatusDewPoint(room, room, kStandardPa); }, kCoilLeavingNotDrierText},
      // Typed as 100 % through t and φ, it reads 100.003 % from its h and d.
      {"leaving air typed as saturated",
       [&] { CoilApparatusDewPoint(room, ByTempAndRh(12, 1), kStandardPa); },
       kCoilLeavingSaturatedText},
      // Drier and warmer: the line runs on away from saturation.
      {"a line that misses saturation",
       [&] { CoilApparatusDewPoint(room, ByTempAndRh(35, 0.2), kStandardPa); },
       kCoilLineMissesSaturationText},

      // Heat recovery.
      {"sensible effectiveness below 0", [&] { RecoverHeat(cold, exhaust, -0.1, 0, kStandardPa); },
       kEffectivenessText},
      {"latent effectiveness above 1", [&] { RecoverHeat(cold, exhaust, 0.7, 1.1, kStandardPa); },
       kEffectivenessText},
      // Moisture handed over with little heat: the outdoor air would hold more than it can.
      {"recovered air in fog", [&] { RecoverHeat(cold, exhaust, 0.2, 0.9, kStandardPa); },
       kRecoveredAirBeyondSaturationText},
      {"recovery pressure 0", [&] { RecoverHeat(cold, exhaust, 0.7, 0, 0); },
       kPressureNotPositiveText},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ExpectRefused(r.call, r.message);
  }
}

TEST(ProcessSteps, MessagesReadAsWritten) {
  // The texts the user reads, as they stand; a change to one is a change of the program's words.
  EXPECT_STREQ(kLineEndUnreachableText, "过程线在−50～90 ℃的空气范围内达不到指定的终点");
  EXPECT_STREQ(kLineEndBeyondSaturationText,
               "终点在饱和线以外，空气会起雾：请换一个终点（等含湿量冷却不能冷到露点以下）");
  EXPECT_STREQ(kBypassFactorText, "旁通系数必须不小于0且小于1");
  EXPECT_STREQ(kCoilDryText,
               "机器露点不低于进风露点，盘管不会除湿：请把机器露点定在进风露点以下，"
               "或按等含湿量冷却计算");
  EXPECT_STREQ(
      kCoilLeavingBeyondSaturationText,
      "盘管出风在饱和线以外（起雾）：进风与机器露点的连线穿过雾区，请改变机器露点或旁通系数");
  EXPECT_STREQ(kCoilLeavingNotDrierText,
               "出风含湿量不低于进风含湿量，盘管没有除湿：无法求机器露点和旁通系数");
  EXPECT_STREQ(kCoilLeavingSaturatedText,
               "出风按焓和含湿量计已超过饱和线，无法求机器露点：请把出风相对湿度取得低于100%");
  EXPECT_STREQ(kCoilLineMissesSaturationText,
               "进风到出风的连线延长后在−50～90 ℃的空气范围内达不到饱和线，无法求机器露点："
               "请检查出风状态");
  EXPECT_STREQ(kEffectivenessText, "热回收效率必须在0～100%之间");
  EXPECT_STREQ(kRecoveredAirBeyondSaturationText,
               "热回收后的新风在饱和线以外：换热器中会结露或结霜，请减小潜热效率或增大显热效率");
  EXPECT_STREQ(kLineMissesRelativeHumidityText,
               "热湿比线在−50～90 ℃的空气范围内达不到目标相对湿度");
  EXPECT_STREQ(kLineMissesSupplyTempText, "热湿比线在−50～90 ℃的空气范围内达不到送风温度");
}

TEST(ProcessSteps, NaNIsAnInvalidOperation) {
  const MoistAirState mild = ByTempAndRh(20, 0.5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(HeatMoistureLineTo(mild, nan, LineEnd::DryBulb, 30, kStandardPa), EInvalidOp);
  EXPECT_THROW(HeatMoistureLineTo(mild, kInf, LineEnd::DryBulb, nan, kStandardPa), EInvalidOp);
  EXPECT_THROW(SteamEpsilon(nan), EInvalidOp);
  EXPECT_THROW(WaterEpsilon(nan), EInvalidOp);
  EXPECT_THROW(CoolingCoil(mild, nan, 0.1, kStandardPa), EInvalidOp);
}

}  // namespace
}  // namespace nimbrel
