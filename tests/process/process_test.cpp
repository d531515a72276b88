// SPDX-License-Identifier: MIT
#include "process/process.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc/errors.hpp"
#include "calc/solver.hpp"
#include "tests/process/process_test_support.hpp"

namespace nimbrel {
namespace {

// ---------------------------------------------------------------------------------------------
// Worked designs.

// Summer, supply at the machine dew point (no reheat). Outdoor W 34 °C / 60 %, room N 26 °C /
// 55 %, 20 % fresh air by mass. Room load 25 kW with 2.5 g/s of moisture: ε = 25 / 0.0025 =
// 10000 kJ/kg. The ε line through N meets 90 % at L, which is also the supply state O.
TEST(WorkedDesign, SummerDewPointSupplyWithFreshAir) {
  namespace ind = independent;
  const double epsilon = 10000, loadKw = 25, fresh = 0.2;
  const MoistAirState w = ByTempAndRh(34, 0.6), n = ByTempAndRh(26, 0.55);
  const ind::Air wRef = ind::FromTempAndRh(34, 0.6), nRef = ind::FromTempAndRh(26, 0.55);

  const MoistAirState c = MixByFreshAirFraction(w, n, fresh, kStandardPa);
  const ind::Air cRef =
      ind::FromEnthalpyAndRatio(0.2L * wRef.h + 0.8L * nRef.h, 0.2L * wRef.d + 0.8L * nRef.d);
  {
    SCOPED_TRACE("mix C");
    ExpectSameAir(cRef, c);
  }

  const MoistAirState l = HeatMoistureLineAtRelativeHumidity(n, epsilon, kStandardPa);
  const ind::Air lRef = ind::LineAtRh(nRef, epsilon, 0.9L);
  {
    SCOPED_TRACE("machine dew point L");
    ExpectSameAir(lRef, l);
    EXPECT_LT(l.Enthalpy, n.Enthalpy);  // below N: a cooling load
    EXPECT_NEAR(HeatMoistureRatio(l, n), epsilon, 1e-9 * epsilon);
  }

  const SupplyAirFlow g = SupplyAirFlowForLoad(n, l, loadKw);
  const long double gRef = loadKw / (nRef.h - lRef.h);
  ExpectAgrees("supply mass flow, kg/s", gRef, g.MassKgPerS);
  ExpectAgrees("supply volume flow, m³/h", gRef * lRef.v * 3600, g.VolumeM3PerH);
  // The room's moisture gain is what the supply air takes up: G·(d_N − d_L) = 2.5 g/s.
  ExpectAgrees("moisture taken up, g/s", 2.5L, g.MassKgPerS * (n.HumidityRatio - l.HumidityRatio));

  // The coil from C to L at that flow.
  const ProcessLoads coil = LoadsForMassFlow(c, l, g.MassKgPerS);
  const long double totalRef = gRef * (cRef.h - lRef.h);
  const long double sensibleRef = gRef * (1.01L + 1.84L * cRef.d / 1000) * (cRef.t - lRef.t);
  ExpectAgrees("coil total, kW", totalRef, coil.TotalKw);
  ExpectAgrees("coil sensible, kW", sensibleRef, coil.SensibleKw);
  // The latent part, from the other side: the moisture condensed times the latent heat at L's
  // isotherm.
  ExpectAgrees("coil latent, kW", gRef * (2500 + 1.84L * lRef.t) * (cRef.d - lRef.d) / 1000,
               coil.LatentKw);
  EXPECT_GT(coil.LatentKw, 0);  // the coil dehumidifies
}

// Summer with reheat: supply O at a temperature difference of 8 K on the ε line, fresh and return
// air mixed by volume, 3000 m³/h outdoor air and 12000 m³/h return air.
TEST(WorkedDesign, SummerSupplyTempDifferenceMixedByVolume) {
  namespace ind = independent;
  const double epsilon = 8000, loadKw = 40, supplyDifference = 8;
  const MoistAirState w = ByTempAndRh(35, 0.5), n = ByTempAndRh(24, 0.6);
  const ind::Air wRef = ind::FromTempAndRh(35, 0.5), nRef = ind::FromTempAndRh(24, 0.6);

  const MoistAirState c = MixByVolumeFlows(w, 3000, n, 12000, kStandardPa);
  const long double mW = 3000 / wRef.v, mN = 12000 / nRef.v;  // kg/h
  const ind::Air cRef = ind::FromEnthalpyAndRatio((mW * wRef.h + mN * nRef.h) / (mW + mN),
                                                  (mW * wRef.d + mN * nRef.d) / (mW + mN));
  {
    SCOPED_TRACE("mix C");
    ExpectSameAir(cRef, c);
  }

  const MoistAirState o = HeatMoistureLineAtSupplyTemp(n, epsilon, supplyDifference, kStandardPa);
  const ind::Air oRef = ind::LineAtTemp(nRef, epsilon, 24 - supplyDifference);
  {
    SCOPED_TRACE("supply O");
    ExpectSameAir(oRef, o);
    EXPECT_NEAR(o.DryBulbTemp, 16.0, 1e-9);
  }

  // The room process O → N.
  const ProcessFigures room = DescribeProcess(o, n);
  ExpectAgrees("Δt", nRef.t - oRef.t, room.DeltaT);
  ExpectAgrees("Δd", nRef.d - oRef.d, room.DeltaD);
  ExpectAgrees("Δh", nRef.h - oRef.h, room.DeltaH);
  EXPECT_NEAR(room.HeatMoistureRatio, epsilon, 1e-9 * epsilon);
  ASSERT_TRUE(room.SensibleHeatRatio.has_value());
  ExpectAgrees("sensible heat ratio",
               (1.01L + 1.84L * oRef.d / 1000) * (nRef.t - oRef.t) / (nRef.h - oRef.h),
               *room.SensibleHeatRatio);

  // With the flow that carries the load, the room process gives the room load back, as heat the
  // air takes up: a negative load in the cooling-positive convention.
  const SupplyAirFlow g = SupplyAirFlowForLoad(n, o, loadKw);
  ExpectAgrees("supply mass flow, kg/s", loadKw / (nRef.h - oRef.h), g.MassKgPerS);
  const ProcessLoads roomLoads = LoadsForMassFlow(o, n, g.MassKgPerS);
  ExpectAgrees("room total, kW", -loadKw, roomLoads.TotalKw);
  ExpectAgrees("room latent, kW",
               -loadKw * (nRef.d - oRef.d) * (2500 + 1.84L * nRef.t) / 1000 / (nRef.h - oRef.h),
               roomLoads.LatentKw);

  // The same flow given as a volume at O's specific volume gives the same loads.
  const ProcessLoads byVolume = LoadsForVolumeFlow(o, n, g.VolumeM3PerH);
  EXPECT_NEAR(byVolume.TotalKw, roomLoads.TotalKw, 1e-12 * loadKw);
  EXPECT_NEAR(byVolume.SensibleKw, roomLoads.SensibleKw, 1e-12 * loadKw);
}

// Winter: outdoor −8 °C / 70 %, room 20 °C / 45 %, 35 % fresh air by mass. The room loses 15 kW
// (a heating load, −15 kW) and gains 2.5 g/s of moisture: ε = −15 / 0.0025 = −6000 kJ/kg. Supply
// O at 32 °C (Δt₀ = −12 K). The mix C is heated at constant humidity ratio to H, which has O's
// enthalpy, and a water spray humidifies H to O at constant enthalpy.
TEST(WorkedDesign, WinterHeatingAndHumidification) {
  namespace ind = independent;
  const double epsilon = -6000, loadKw = -15, fresh = 0.35;
  const MoistAirState w = ByTempAndRh(-8, 0.7), n = ByTempAndRh(20, 0.45);
  const ind::Air wRef = ind::FromTempAndRh(-8, 0.7), nRef = ind::FromTempAndRh(20, 0.45);

  const MoistAirState c = MixByFreshAirFraction(w, n, fresh, kStandardPa);
  const ind::Air cRef =
      ind::FromEnthalpyAndRatio(0.35L * wRef.h + 0.65L * nRef.h, 0.35L * wRef.d + 0.65L * nRef.d);
  {
    SCOPED_TRACE("mix C");
    ExpectSameAir(cRef, c);
  }

  const MoistAirState o = HeatMoistureLineAtSupplyTemp(n, epsilon, -12, kStandardPa);
  const ind::Air oRef = ind::LineAtTemp(nRef, epsilon, 32);
  {
    SCOPED_TRACE("supply O");
    ExpectSameAir(oRef, o);
    EXPECT_GT(o.Enthalpy, n.Enthalpy);  // above N: a heating load
    EXPECT_NEAR(HeatMoistureRatio(o, n), epsilon, 1e-9 * -epsilon);
  }

  const SupplyAirFlow g = SupplyAirFlowForLoad(n, o, loadKw);
  const long double gRef = loadKw / (nRef.h - oRef.h);
  ExpectAgrees("supply mass flow, kg/s", gRef, g.MassKgPerS);
  ExpectAgrees("supply volume flow, m³/h", gRef * oRef.v * 3600, g.VolumeM3PerH);

  const MoistAirState h =
      SolveKnownCondition(EnthalpyHumidityRatio, o.Enthalpy, c.HumidityRatio, kStandardPa);
  const ProcessLoads heater = LoadsForMassFlow(c, h, g.MassKgPerS);
  const ind::Air hRef = ind::FromEnthalpyAndRatio(oRef.h, cRef.d);
  ExpectAgrees("heater, kW", gRef * (cRef.h - hRef.h), heater.TotalKw);
  EXPECT_LT(heater.TotalKw, 0);  // heating is a negative load
  EXPECT_NEAR(heater.LatentKw, 0, 1e-12);
  EXPECT_EQ(DescribeProcess(c, h).SensibleHeatRatio, 1.0);

  // The spray: enthalpy unchanged to the bit, so ε is exactly 0 and the sensible share has no
  // value; the water it adds is G·(d_O − d_C).
  const ProcessFigures spray = DescribeProcess(h, o);
  EXPECT_EQ(spray.HeatMoistureRatio, 0.0);
  EXPECT_FALSE(spray.SensibleHeatRatio.has_value());
  ExpectAgrees("spray water, g/s", gRef * (oRef.d - cRef.d),
               g.MassKgPerS * (o.HumidityRatio - c.HumidityRatio));
  EXPECT_GT(o.HumidityRatio, c.HumidityRatio);
}

// ---------------------------------------------------------------------------------------------
// Mixing.

// "Exactly" on the double values: the mixed enthalpy is the double nearest to the true weighted
// mean (massA·hA + massB·hB) / (massA + massB) of the double inputs, and the same for the
// humidity ratio, so the energy and water that leave differ from what came in by no more than the
// half ulp that storing any double costs. The extended arithmetic carries 11 more bits than a
// double, so its three roundings could only matter for a mean within about 2^-62 of a rounding
// midpoint; each row is checked to lie well clear of that, so the comparison is exact. The true
// mean comes from 113-bit arithmetic, where the products of two doubles are exact.
__extension__ using Quad = __float128;

double NearestDoubleClearOfTies(Quad mean) {
  const double nearest = static_cast<double>(mean);
  const double other = std::nextafter(nearest, static_cast<Quad>(nearest) < mean ? kInf : -kInf);
  const Quad midpoint = (static_cast<Quad>(nearest) + static_cast<Quad>(other)) / 2;
  const Quad gap = mean > midpoint ? mean - midpoint : midpoint - mean;
  EXPECT_GT(static_cast<double>(gap), std::ldexp(std::fabs(nearest), -58)) << "too near a tie";
  return nearest;
}

TEST(MixStreams, ConservesEnergyAndWaterExactlyOnTheDoubles) {
  struct Row {
    const char* name;
    MoistAirState a;
    double massA;
    MoistAirState b;
    double massB;
  };
  const Row rows[] = {
      {"outdoor and room, 1 : 4", ByTempAndRh(34, 0.6), 1, ByTempAndRh(26, 0.55), 4},
      {"masses that are not short binary fractions", ByTempAndRh(35, 0.5), 0.1,
       ByTempAndRh(24, 0.6), 0.7},
      {"very unequal streams", ByTempAndRh(-8, 0.7), 1234.567, ByTempAndRh(20, 0.45), 0.001},
      {"volume flows turned into masses", ByTempAndRh(30, 0.4), 3000 / 0.8765, ByTempAndRh(22, 0.5),
       12000 / 0.8512},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const MoistAirState mix = MixStreams(r.a, r.massA, r.b, r.massB, kStandardPa);
    const Quad mA = r.massA, mB = r.massB;
    EXPECT_EQ(mix.Enthalpy,
              NearestDoubleClearOfTies((mA * r.a.Enthalpy + mB * r.b.Enthalpy) / (mA + mB)));
    EXPECT_EQ(
        mix.HumidityRatio,
        NearestDoubleClearOfTies((mA * r.a.HumidityRatio + mB * r.b.HumidityRatio) / (mA + mB)));
    // And the rest of the state is what the main window gives for those two values.
    EXPECT_TRUE(SameBits(mix, SolveKnownCondition(EnthalpyHumidityRatio, mix.Enthalpy,
                                                  mix.HumidityRatio, kStandardPa)));
  }
}

TEST(MixStreams, EqualStatesGiveThatStateBack) {
  // A state that is itself an (h, d) state comes back to the bit, whatever the masses.
  const MoistAirState hd = SolveKnownCondition(EnthalpyHumidityRatio, 55.5, 11.25, kStandardPa);
  EXPECT_TRUE(SameBits(MixStreams(hd, 0.3, hd, 0.7, kStandardPa), hd));
  EXPECT_TRUE(SameBits(MixStreams(hd, 1e-6, hd, 1e6, kStandardPa), hd));

  // A state found from t and φ keeps its enthalpy and humidity ratio to the bit and its dry bulb
  // to rounding. (Its relative humidity comes back through the vapour-pressure relation, whose
  // molar-mass ratio 0.62198 is not the 0.622 that turned φ into d: 0.60002, not 0.6.)
  const MoistAirState tphi = ByTempAndRh(23, 0.6);
  const MoistAirState mix = MixStreams(tphi, 2, tphi, 5, kStandardPa);
  EXPECT_EQ(mix.Enthalpy, tphi.Enthalpy);
  EXPECT_EQ(mix.HumidityRatio, tphi.HumidityRatio);
  EXPECT_NEAR(mix.DryBulbTemp, 23, 1e-12);
}

// All fresh air (x = 1) is a mix with no return air: the outdoor air's own h and d, where the
// mass form refuses a stream of 0.
TEST(MixStreams, AllFreshAirIsTheFreshAir) {
  const MoistAirState w = ByTempAndRh(34, 0.6), n = ByTempAndRh(26, 0.55);
  const MoistAirState mix = MixByFreshAirFraction(w, n, 1, kStandardPa);
  EXPECT_EQ(mix.Enthalpy, w.Enthalpy);
  EXPECT_EQ(mix.HumidityRatio, w.HumidityRatio);
  EXPECT_NEAR(mix.DryBulbTemp, 34, 1e-9);
}

TEST(MixStreams, FractionAndVolumeFormsAreTheMassForm) {
  const MoistAirState w = ByTempAndRh(34, 0.6), n = ByTempAndRh(26, 0.55);
  EXPECT_TRUE(SameBits(MixByFreshAirFraction(w, n, 0.25, kStandardPa),
                       MixStreams(w, 1, n, 3, kStandardPa)));  // 0.25 : 0.75 is 1 : 3 exactly
  // 2000 m³/h of each: the denser stream (the cooler room air) weighs more.
  const MoistAirState byVolume = MixByVolumeFlows(w, 2000, n, 2000, kStandardPa);
  EXPECT_TRUE(
      SameBits(byVolume, MixStreams(w, 2000 / w.SpecVolume, n, 2000 / n.SpecVolume, kStandardPa)));
  EXPECT_LT(byVolume.Enthalpy, (w.Enthalpy + n.Enthalpy) / 2);
}

// ---------------------------------------------------------------------------------------------
// The heat-moisture ratio and its lines.

TEST(HeatMoistureRatio, IsTheSlopeAndInfiniteForASensibleProcess) {
  const auto hd = [](double h, double d) {
    return SolveKnownCondition(EnthalpyHumidityRatio, h, d, kStandardPa);
  };
  struct Row {
    const char* name;
    MoistAirState from, to;
    double expected;
  };
  const MoistAirState cool = SolveKnownCondition(DryBulbHumidityRatio, 20, 8, kStandardPa);
  const MoistAirState warm = SolveKnownCondition(DryBulbHumidityRatio, 30, 8, kStandardPa);
  const Row rows[] = {
      {"10 kJ/kg for 1 g/kg", hd(50, 10), hd(60, 11), 10000},
      {"both falling: the same slope", hd(60, 11), hd(50, 10), 10000},
      {"heat lost, moisture gained", hd(45, 6), hd(42, 6.5), -6000},
      {"constant enthalpy", hd(45, 6), hd(45, 7), 0},
      {"sensible heating", cool, warm, kInf},
      {"sensible cooling", warm, cool, -kInf},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(HeatMoistureRatio(r.from, r.to), r.expected);
  }
}

TEST(HeatMoistureRatio, LabelRoundsToWholeKilojoules) {
  struct Row {
    const char* name;
    double epsilon;
    const char* expected;
  };
  const Row rows[] = {
      {"whole", 12500, "ε = 12500"},
      {"half rounds away from zero", 12499.5, "ε = 12500"},
      {"just below a half", 12499.499, "ε = 12499"},
      {"negative, typographic minus", -3000.4, "ε = −3000"},
      {"negative half", -2.5, "ε = −3"},
      {"negative that rounds to zero has no sign", -0.4, "ε = 0"},
      {"zero", 0, "ε = 0"},
      {"large", 123456789, "ε = 123456789"},
      {"plus infinity", kInf, "ε = +∞"},
      {"minus infinity", -kInf, "ε = −∞"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(HeatMoistureRatioLabel(r.epsilon), r.expected);
  }
}

// A state found on an ε line gives its ε back and meets its target, on every kind of line.
TEST(HeatMoistureLine, ReproducesEpsilonAndTarget) {
  struct Row {
    const char* name;
    MoistAirState room;
    double epsilon;
    bool byTemp;
    double target;  // relative humidity, or the supply temperature difference
    double p;
  };
  const Row rows[] = {
      {"summer dew point", ByTempAndRh(26, 0.55), 10000, false, 0.9, kStandardPa},
      {"steep, mostly sensible load", ByTempAndRh(26, 0.55), 40000, false, 0.95, kStandardPa},
      {"shallower, more latent load", ByTempAndRh(24, 0.5), 7000, false, 0.9, kStandardPa},
      {"sensible cooling to saturation", ByTempAndRh(26, 0.5), kInf, false, 1, kStandardPa},
      {"constant enthalpy, drier", ByTempAndRh(26, 0.55), 0, false, 0.3, kStandardPa},
      {"at altitude, 80 kPa", ByTempAndRh(26, 0.5, 80000), 10000, false, 0.9, 80000},
      {"nearly vertical", ByTempAndRh(26, 0.55), 1e8, false, 0.9, kStandardPa},
      {"supply 8 K below", ByTempAndRh(26, 0.55), 10000, true, 8, kStandardPa},
      {"nearly vertical, 8 K below", ByTempAndRh(26, 0.55), 1e8, true, 8, kStandardPa},
      {"heating supply 10 K above", ByTempAndRh(20, 0.45), -6000, true, -10, kStandardPa},
      {"sensible cooling, +∞, 6 K below", ByTempAndRh(26, 0.55), kInf, true, 6, kStandardPa},
      {"sensible heating, −∞, 15 K above", ByTempAndRh(20, 0.45), -kInf, true, -15, kStandardPa},
      {"constant enthalpy, 5 K below", ByTempAndRh(26, 0.55), 0, true, 5, kStandardPa},
      // Winter design air of a severe climate, below the chart's −20 °C: heated at constant d to
      // 20 °C, and cooled at constant d until it saturates near −29.6 °C.
      {"−27 °C heated at constant d, 47 K up", ByTempAndRh(-27, 0.7), -kInf, true, -47,
       kStandardPa},
      {"−27 °C cooled at constant d to saturation", ByTempAndRh(-27, 0.7), kInf, false, 1,
       kStandardPa},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const MoistAirState s =
        r.byTemp ? HeatMoistureLineAtSupplyTemp(r.room, r.epsilon, r.target, r.p)
                 : HeatMoistureLineAtRelativeHumidity(r.room, r.epsilon, r.p, r.target);
    // ε belongs to the room process, from the supply state to the room.
    const double back = HeatMoistureRatio(s, r.room);
    if (std::isinf(r.epsilon) || r.epsilon == 0) {
      EXPECT_EQ(back, r.epsilon);
    } else {
      EXPECT_NEAR(back, r.epsilon, 1e-9 * std::fabs(r.epsilon));
    }
    if (r.byTemp) {
      EXPECT_NEAR(s.DryBulbTemp, r.room.DryBulbTemp - r.target, 1e-9);
    } else {
      EXPECT_NEAR(s.RelativeHumidity, r.target, 1e-9);
      // The search runs to the supply side, where the room gains moisture: the supply is drier
      // (as dry, for ±∞).
      EXPECT_LE(s.HumidityRatio, r.room.HumidityRatio);
    }
    EXPECT_TRUE(
        SameBits(s, SolveKnownCondition(EnthalpyHumidityRatio, s.Enthalpy, s.HumidityRatio, r.p)));
  }
}

// A line that runs down toward low humidity ratios enters the region of high relative humidity
// and, since dry air at d = 0 has none, leaves it again before the chart's edge. The state wanted
// is the crossing nearer the room.
TEST(HeatMoistureLine, TakesTheCrossingNearerTheRoom) {
  namespace ind = independent;
  const ind::Air nRef = ind::FromTempAndRh(26, 0.55);
  // The independent line crosses 90 % twice: humid at d = 3 g/kg, dry again at d = 0.5 g/kg.
  ASSERT_GT(ind::OnLine(nRef, 6000, 3).phi, 0.9L);
  ASSERT_LT(ind::OnLine(nRef, 6000, 0.5L).phi, 0.9L);

  const MoistAirState l =
      HeatMoistureLineAtRelativeHumidity(ByTempAndRh(26, 0.55), 6000, kStandardPa, 0.9);
  ExpectSameAir(ind::LineAtRh(nRef, 6000, 0.9L), l);
  EXPECT_GT(l.HumidityRatio, 3);
}

// Many rooms, slopes and targets against a brute-force walk: the walk steps along the supply side
// of the line, 0.02 at a time (in g/kg and kJ/kg along the line), with the independent relations,
// until it leaves the range of existing air (−50 °C to 90 °C, d from 0 to saturation at 90 °C).
// Where the library finds a state, it must be the walk's first crossing to within a step, or a
// graze that the walk stepped over; where it finds none, the walk must find none either.
TEST(HeatMoistureLine, AgreesWithABruteForceWalk) {
  namespace ind = independent;
  std::mt19937_64 rng(20261216);
  std::uniform_real_distribution<double> temp(-45, 60), rh(0.05, 0.95), slope(-30000, 30000),
      target(0.2, 1.0), pick(0, 1);
  int found = 0, missed = 0, beyondOldFrame = 0;
  for (int k = 0; k < 300; ++k) {
    const double p = pick(rng) < 0.8 ? kStandardPa : 80000;
    const double t = temp(rng), phi = rh(rng);
    const double u = pick(rng);
    const double epsilon = u < 0.05 ? kInf : u < 0.1 ? -kInf : u < 0.15 ? 0 : slope(rng);
    const double goal = pick(rng) < 0.5 ? 0.9 : target(rng);
    const MoistAirState n = ByTempAndRh(t, phi, p);
    SCOPED_TRACE(testing::Message() << "t " << t << ", φ " << phi << ", ε " << epsilon
                                    << ", target " << goal << ", p " << p);

    // The walk.
    const long double step = 0.02L;
    long double ud = -1, uh = 0;
    if (std::isinf(epsilon)) {
      ud = 0;
      uh = epsilon > 0 ? -1 : 1;
    } else {
      const long double norm = std::sqrt(1 + (epsilon / 1000.0L) * (epsilon / 1000.0L));
      ud = -1 / norm;
      uh = -(epsilon / 1000.0L) / norm;
    }
    const ind::Real ps90 = ind::SaturationPressure(90);
    const ind::Real maxD = 621.98L * ps90 / (p - ps90);
    const ind::Air start = ind::FromEnthalpyAndRatio(n.Enthalpy, n.HumidityRatio, p);
    const bool startAbove = start.phi > goal;
    std::vector<long double> overshoot;  // φ − target beyond the target's side, per step
    for (int i = 1;; ++i) {
      const ind::Air a =
          ind::FromEnthalpyAndRatio(n.Enthalpy + i * step * uh, n.HumidityRatio + i * step * ud, p);
      if (a.d < 0 || a.d > maxD || a.t < -50 || a.t > 90) break;
      overshoot.push_back(startAbove ? goal - a.phi : a.phi - goal);
    }
    const auto firstCrossing = [&]() -> long double {
      for (std::size_t i = 0; i < overshoot.size(); ++i) {
        if (overshoot[i] >= 0) return (i + 1) * step;
      }
      return -1;
    }();
    long double largestOvershoot = -1;
    for (const long double o : overshoot) largestOvershoot = std::fmax(largestOvershoot, o);

    try {
      const MoistAirState s = HeatMoistureLineAtRelativeHumidity(n, epsilon, p, goal);
      ++found;
      if (s.DryBulbTemp < -20 || s.DryBulbTemp > 50) ++beyondOldFrame;
      EXPECT_NEAR(s.RelativeHumidity, goal, 1e-9);
      const long double along =
          std::hypot(static_cast<long double>(s.HumidityRatio) - n.HumidityRatio,
                     static_cast<long double>(s.Enthalpy) - n.Enthalpy);
      if (firstCrossing < 0) {
        // A crossing the walk missed: within its last step before the range's edge, or a graze
        // between two of its steps.
        EXPECT_TRUE(along >= (overshoot.size() - 1) * step || largestOvershoot > -0.002L)
            << "along " << static_cast<double>(along);
      } else {
        EXPECT_LE(along, firstCrossing + 1e-9L);
        // Earlier than the walk's first crossing only by a graze the walk stepped over.
        if (along < firstCrossing - 2 * step) {
          EXPECT_GT(largestOvershoot, -0.002L) << "along " << static_cast<double>(along);
        }
      }
    } catch (const EImpossibleState& e) {
      if (e.Message() == kTargetIsStartText) {
        EXPECT_NEAR(static_cast<double>(start.phi), goal, 1e-6);
        continue;
      }
      ++missed;
      EXPECT_EQ(e.Message(), kLineMissesRelativeHumidityText);
      EXPECT_LT(largestOvershoot, 0.0L);
    }
  }
  // Both outcomes are well represented, and some states lie beyond the chart, or the sweep
  // proves little.
  EXPECT_GT(found, 60);
  EXPECT_GT(missed, 60);
  EXPECT_GT(beyondOldFrame, 10);
}

// ---------------------------------------------------------------------------------------------
// Errors, each with its message word for word.

TEST(ProcessErrors, EachCauseHasItsMessage) {
  const MoistAirState w = ByTempAndRh(34, 0.6), n = ByTempAndRh(26, 0.55);
  const MoistAirState winterRoom = ByTempAndRh(20, 0.45);
  struct Row {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {
      {"mass 0", [&] { MixStreams(w, 0, n, 1, kStandardPa); }, kMixMassNotPositiveText},
      {"negative mass", [&] { MixStreams(w, 1, n, -1, kStandardPa); }, kMixMassNotPositiveText},
      {"NaN mass", [&] { MixStreams(w, nan, n, 1, kStandardPa); }, kMixMassNotPositiveText},
      {"fraction 0", [&] { MixByFreshAirFraction(w, n, 0, kStandardPa); }, kFreshAirFractionText},
      {"fraction above 1", [&] { MixByFreshAirFraction(w, n, 1.5, kStandardPa); },
       kFreshAirFractionText},
      {"NaN fraction", [&] { MixByFreshAirFraction(w, n, nan, kStandardPa); },
       kFreshAirFractionText},
      {"volume 0", [&] { MixByVolumeFlows(w, 0, n, 100, kStandardPa); }, kMixVolumeNotPositiveText},
      // Saturated air at 5 °C and at 35 °C: the straight mix lies far beyond the curved
      // saturation line between them.
      {"fog", [&] { MixStreams(ByTempAndRh(5, 1), 1, ByTempAndRh(35, 1), 1, kStandardPa); },
       kRelativeHumidityAboveSaturationText},
      {"no change", [&] { HeatMoistureRatio(n, n); }, kNoProcessText},
      {"no change, figures", [&] { DescribeProcess(w, w); }, kNoProcessText},
      {"target φ 0", [&] { HeatMoistureLineAtRelativeHumidity(n, 10000, kStandardPa, 0); },
       kTargetRelativeHumidityText},
      {"target φ above 1", [&] { HeatMoistureLineAtRelativeHumidity(n, 10000, kStandardPa, 1.2); },
       kTargetRelativeHumidityText},
      // A heating line runs up and to the dry side, away from saturation.
      {"heating line never reaches 90 %",
       [&] { HeatMoistureLineAtRelativeHumidity(winterRoom, -6000, kStandardPa); },
       kLineMissesRelativeHumidityText},
      {"room already at the target",
       [&] { HeatMoistureLineAtRelativeHumidity(ByTempAndRh(26, 0.9), 10000, kStandardPa); },
       kTargetIsStartText},
      {"pressure 0", [&] { HeatMoistureLineAtRelativeHumidity(n, 10000, 0); },
       kPressureNotPositiveText},
      // 26 °C less 80 K: −54 °C, below the range of existing air.
      {"supply below −50 °C", [&] { HeatMoistureLineAtSupplyTemp(n, 10000, 80, kStandardPa); },
       kLineMissesSupplyTempText},
      // The chart stops at −20 °C; the line goes on, and at −24 °C it is deep in fog.
      {"supply below the chart's frame, beyond saturation",
       [&] { HeatMoistureLineAtSupplyTemp(n, 10000, 50, kStandardPa); },
       kSupplyTempBeyondSaturationText},
      // 26 °C and an ε of 2500 + 1.84·t for t = 16 °C: the line runs along that isotherm.
      {"line along the isotherm",
       [&] { HeatMoistureLineAtSupplyTemp(n, 2500 + 1.84 * 16, 10, kStandardPa); },
       kLineMissesSupplyTempText},
      {"crossing at a negative humidity ratio",
       [&] { HeatMoistureLineAtSupplyTemp(n, 1000, -20, kStandardPa); }, kLineMissesSupplyTempText},
      {"supply beyond saturation", [&] { HeatMoistureLineAtSupplyTemp(n, 10000, 15, kStandardPa); },
       kSupplyTempBeyondSaturationText},
      {"difference 0", [&] { HeatMoistureLineAtSupplyTemp(n, 10000, 0, kStandardPa); },
       kTargetIsStartText},
      {"supply pressure 0", [&] { HeatMoistureLineAtSupplyTemp(n, 10000, 8, -1); },
       kPressureNotPositiveText},
      {"load 0", [&] { SupplyAirFlowForLoad(n, w, 0); }, kRoomLoadZeroText},
      {"equal enthalpies",
       [&] {
         SupplyAirFlowForLoad(
             n, SolveKnownCondition(EnthalpyHumidityRatio, n.Enthalpy, 9, kStandardPa), 10);
       },
       kSupplyEnthalpyEqualText},
      {"cooling load with a warmer supply", [&] { SupplyAirFlowForLoad(n, w, 10); },
       kSupplyWrongSideText},
      {"mass flow 0", [&] { LoadsForMassFlow(w, n, 0); }, kAirFlowNotPositiveText},
      {"negative volume flow", [&] { LoadsForVolumeFlow(w, n, -100); }, kAirFlowNotPositiveText},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ExpectRefused(r.call, r.message);
  }
}

TEST(ProcessErrors, NaNIsAnInvalidOperation) {
  const MoistAirState n = ByTempAndRh(26, 0.55);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(HeatMoistureRatioLabel(nan), EInvalidOp);
  EXPECT_THROW(HeatMoistureLineAtRelativeHumidity(n, nan, kStandardPa), EInvalidOp);
  EXPECT_THROW(HeatMoistureLineAtSupplyTemp(n, 10000, nan, kStandardPa), EInvalidOp);
}

}  // namespace
}  // namespace nimbrel
