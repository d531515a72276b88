// SPDX-License-Identifier: MIT
// The system designs: each state's defining relations and each design's balances, worked out here
// again in long double from the states the design gives, and every refusal word for word.
#include "process/systems.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "calc/errors.hpp"
#include "calc/solver.hpp"
#include "process/process.hpp"
#include "psychro/psychro.hpp"
#include "tests/process/process_test_support.hpp"

namespace nimbrel {
namespace {

using Real = long double;

// A figure against its defining value, to 1e-9 of the larger of the two sides' scale.
void ExpectRelation(const char* what, Real expected, double actual, Real scale = 0) {
  SCOPED_TRACE(what);
  const double tolerance =
      1e-9 * std::fmax(std::fabs(static_cast<double>(expected)), static_cast<double>(scale));
  EXPECT_NEAR(actual, static_cast<double>(expected), tolerance);
}

// The solver's state of its own h and d: what the main window gives for them.
void ExpectSolverState(const char* what, const MoistAirState& s, double p) {
  SCOPED_TRACE(what);
  EXPECT_TRUE(
      SameBits(s, SolveKnownCondition(EnthalpyHumidityRatio, s.Enthalpy, s.HumidityRatio, p)));
}

// The slope of the process from a to b, kJ/kg: (h_b − h_a) / (d_b − d_a) × 1000.
Real Slope(const MoistAirState& a, const MoistAirState& b) {
  return (static_cast<Real>(b.Enthalpy) - a.Enthalpy) /
         (static_cast<Real>(b.HumidityRatio) - a.HumidityRatio) * 1000;
}

// The room's ε from its loads, and that the supply state lies on it: O → N has that slope.
void ExpectOnRoomLine(const RoomLoads& loads, double epsilon, const MoistAirState& supply,
                      const MoistAirState& room) {
  if (loads.MoistureKgPerS == 0) {
    EXPECT_EQ(epsilon, loads.HeatKw > 0 ? kInf : -kInf);
    EXPECT_EQ(supply.HumidityRatio, room.HumidityRatio);
    return;
  }
  const Real expected = static_cast<Real>(loads.HeatKw) / loads.MoistureKgPerS;
  ExpectRelation("ε = Q / W", expected, epsilon);
  ExpectRelation("O on the ε line through N", expected, static_cast<double>(Slope(supply, room)));
}

RoomLoads Loads(double heatKw, double moistureKgPerS) { return {heatKw, moistureKgPerS}; }

MoistAirState At(double t, double rh, double p) {
  return SolveKnownCondition(DryBulbRelHumidity, t, rh, p);
}

// 2000 m above the sea, by the standard atmosphere: 79.50 kPa.
const double kHighSitePa = 1000 * StandardAtmospherePressureKpa(2000);

// ---------------------------------------------------------------------------------------------
// Summer, primary return air.

struct SummerRow {
  const char* name;
  double outdoorT, outdoorRh, roomT, roomRh;
  RoomLoads loads;
  double fresh;
  std::optional<double> supplyDifference;
  double machineDewPointRh;
  double p;
};

const SummerRow kPrimaryRows[] = {
    {"dew-point supply, 20 % fresh air", 34, 0.6, 26, 0.55, Loads(25, 0.0025), 0.2, std::nullopt,
     0.9, kStandardPa},
    {"8 K supply difference with reheat", 34, 0.6, 26, 0.55, Loads(25, 0.0025), 0.2, 8, 0.9,
     kStandardPa},
    {"all fresh air, 6 K", 33, 0.55, 25, 0.5, Loads(18, 0.002), 1, 6, 0.9, kStandardPa},
    {"a room without moisture: ε = +∞, 6 K", 34, 0.6, 26, 0.55, Loads(25, 0), 0.15, 6, 0.9,
     kStandardPa},
    {"φ_L of 95 %, dew-point supply", 35, 0.5, 24, 0.6, Loads(40, 0.005), 0.3, std::nullopt, 0.95,
     kStandardPa},
    {"at 2000 m, dew-point supply", 34, 0.6, 26, 0.55, Loads(25, 0.0025), 0.2, std::nullopt, 0.9,
     kHighSitePa},
    {"at 2000 m, 8 K", 34, 0.6, 26, 0.55, Loads(25, 0.0025), 0.2, 8, 0.9, kHighSitePa},
};

TEST(PrimaryReturnSummer, MeetsItsRelationsAndBalances) {
  for (const SummerRow& r : kPrimaryRows) {
    SCOPED_TRACE(r.name);
    const MoistAirState w = At(r.outdoorT, r.outdoorRh, r.p), n = At(r.roomT, r.roomRh, r.p);
    const SummerDesignInput in{w, n, r.loads, r.fresh, r.supplyDifference, r.machineDewPointRh};
    const SummerDesign d = PrimaryReturnSummer(in, r.p);
    const MoistAirState &c = d.Mix, &l = d.CoilLeaving, &o = d.Supply;
    const Real x = r.fresh, q = r.loads.HeatKw;

    // C = x·W + (1 − x)·N by dry-air mass, and the mix step's own state.
    ExpectRelation("h_C", x * w.Enthalpy + (1 - x) * n.Enthalpy, c.Enthalpy);
    ExpectRelation("d_C", x * w.HumidityRatio + (1 - x) * n.HumidityRatio, c.HumidityRatio);
    if (r.fresh < 1) {
      EXPECT_TRUE(SameBits(c, MixByFreshAirFraction(w, n, r.fresh, r.p)));
    }

    // O on the room's ε line; at the supply difference, or at φ_L and then L itself.
    ExpectOnRoomLine(r.loads, d.Epsilon, o, n);
    if (r.supplyDifference) {
      ExpectRelation("t_O = t_N − Δt0", r.roomT - *r.supplyDifference, o.DryBulbTemp, 1);
      EXPECT_EQ(l.HumidityRatio, o.HumidityRatio);  // the reheat runs at constant d
      EXPECT_LT(l.DryBulbTemp, o.DryBulbTemp);
    } else {
      EXPECT_TRUE(SameBits(l, o));
    }
    ExpectRelation("φ_L", r.machineDewPointRh, l.RelativeHumidity, 1);

    // The flow that carries the load, and the room's moisture taken up.
    const Real g = q / (static_cast<Real>(n.Enthalpy) - o.Enthalpy);
    ExpectRelation("G = Q / (h_N − h_O)", g, d.SupplyMassKgPerS);
    ExpectRelation("V = G·v_O·3600", g * o.SpecVolume * 3600, d.SupplyVolumeM3PerH);
    ExpectRelation("G·(d_N − d_O)/1000 = W",
                   static_cast<Real>(d.SupplyMassKgPerS) *
                       (static_cast<Real>(n.HumidityRatio) - o.HumidityRatio) / 1000,
                   r.loads.MoistureKgPerS, 1e-3);

    // The loads by their definitions.
    const Real gd = d.SupplyMassKgPerS;
    ExpectRelation("coil", gd * (static_cast<Real>(c.Enthalpy) - l.Enthalpy), d.CoilKw);
    ExpectRelation("reheat", gd * (static_cast<Real>(o.Enthalpy) - l.Enthalpy), d.ReheatKw, 1);
    ExpectRelation("fresh air", x * gd * (static_cast<Real>(w.Enthalpy) - n.Enthalpy),
                   d.FreshAirKw);
    ExpectRelation("condensate", gd * (static_cast<Real>(c.HumidityRatio) - l.HumidityRatio) / 1000,
                   d.CondensateKgPerS);
    if (!r.supplyDifference) {
      EXPECT_EQ(d.ReheatKw, 0);
    }

    // The coil takes out the room's load, the fresh air's and the heat the reheat puts back.
    ExpectRelation("coil = Q + fresh air + reheat",
                   q + static_cast<Real>(d.FreshAirKw) + d.ReheatKw, d.CoilKw);

    ExpectSolverState("C", c, r.p);
    ExpectSolverState("L", l, r.p);
    ExpectSolverState("O", o, r.p);
  }
}

// ---------------------------------------------------------------------------------------------
// Summer, secondary return air.

const SummerRow kSecondaryRows[] = {
    {"8 K, 20 % fresh air", 34, 0.6, 26, 0.55, Loads(25, 0.0025), 0.2, 8, 0.9, kStandardPa},
    {"6 K, 10 % fresh air", 35, 0.5, 24, 0.6, Loads(40, 0.005), 0.1, 6, 0.9, kStandardPa},
    {"a room without moisture: ε = +∞", 34, 0.6, 26, 0.55, Loads(25, 0), 0.15, 6, 0.95,
     kStandardPa},
    {"the coil's air nearly all fresh air", 34, 0.6, 26, 0.55, Loads(25, 0.0025), 0.7965, 8, 0.9,
     kStandardPa},
    {"at 2000 m, 8 K", 34, 0.6, 26, 0.55, Loads(25, 0.0025), 0.2, 8, 0.9, kHighSitePa},
};

TEST(SecondaryReturnSummer, MeetsItsRelationsAndBalances) {
  for (const SummerRow& r : kSecondaryRows) {
    SCOPED_TRACE(r.name);
    const MoistAirState w = At(r.outdoorT, r.outdoorRh, r.p), n = At(r.roomT, r.roomRh, r.p);
    const SummerDesignInput in{w, n, r.loads, r.fresh, r.supplyDifference, r.machineDewPointRh};
    const SecondaryReturnDesign d = SecondaryReturnSummer(in, r.p);
    const MoistAirState &c = d.Mix, &l = d.CoilLeaving, &o = d.Supply;
    const Real x = r.fresh, q = r.loads.HeatKw;

    ExpectOnRoomLine(r.loads, d.Epsilon, o, n);
    ExpectRelation("t_O = t_N − Δt0", r.roomT - *r.supplyDifference, o.DryBulbTemp, 1);
    // L on the line from N through O, beyond O, at φ_L.
    ExpectRelation("φ_L", r.machineDewPointRh, l.RelativeHumidity, 1);
    if (r.loads.MoistureKgPerS > 0) {
      ExpectRelation("L on the line N–O", Slope(o, n), static_cast<double>(Slope(l, n)));
    } else {
      EXPECT_EQ(l.HumidityRatio, n.HumidityRatio);
    }
    EXPECT_LE(l.Enthalpy, o.Enthalpy);

    const Real g = q / (static_cast<Real>(n.Enthalpy) - o.Enthalpy);
    ExpectRelation("G = Q / (h_N − h_O)", g, d.SupplyMassKgPerS);
    ExpectRelation("V = G·v_O·3600", g * o.SpecVolume * 3600, d.SupplyVolumeM3PerH);
    const Real gd = d.SupplyMassKgPerS;
    const Real gl = gd * (static_cast<Real>(n.Enthalpy) - o.Enthalpy) /
                    (static_cast<Real>(n.Enthalpy) - l.Enthalpy);
    ExpectRelation("G_L = G·(h_N − h_O)/(h_N − h_L)", gl, d.CoilMassKgPerS);
    ExpectRelation("second return G − G_L", gd - d.CoilMassKgPerS, d.SecondReturnMassKgPerS, gd);

    // O is L mixed with the second return air, in h and in d.
    const Real gL = d.CoilMassKgPerS, g2 = d.SecondReturnMassKgPerS;
    ExpectRelation("h_O as the mix of L and N", (gL * l.Enthalpy + g2 * n.Enthalpy) / gd,
                   o.Enthalpy);
    ExpectRelation("d_O as the mix of L and N", (gL * l.HumidityRatio + g2 * n.HumidityRatio) / gd,
                   o.HumidityRatio);
    // C: x·G of outdoor air with G_L − x·G of room air.
    const Real fresh = x * gd;
    ExpectRelation("h_C", (fresh * w.Enthalpy + (gL - fresh) * n.Enthalpy) / gL, c.Enthalpy);
    ExpectRelation("d_C", (fresh * w.HumidityRatio + (gL - fresh) * n.HumidityRatio) / gL,
                   c.HumidityRatio);

    ExpectRelation("coil", gL * (static_cast<Real>(c.Enthalpy) - l.Enthalpy), d.CoilKw);
    ExpectRelation("fresh air", fresh * (static_cast<Real>(w.Enthalpy) - n.Enthalpy), d.FreshAirKw);
    ExpectRelation("condensate", gL * (static_cast<Real>(c.HumidityRatio) - l.HumidityRatio) / 1000,
                   d.CondensateKgPerS);
    // No reheat: the coil takes out the room's load and the fresh air's.
    ExpectRelation("coil = Q + fresh air", q + static_cast<Real>(d.FreshAirKw), d.CoilKw);

    ExpectSolverState("C", c, r.p);
    ExpectSolverState("L", l, r.p);
    ExpectSolverState("O", o, r.p);
  }
}

// The second return air saves what primary return air spends on reheat: the same room, air and
// supply state, a smaller coil by exactly the reheat.
TEST(SecondaryReturnSummer, SavesTheReheatOfPrimaryReturnAir) {
  const MoistAirState w = At(34, 0.6, kStandardPa), n = At(26, 0.55, kStandardPa);
  const SummerDesignInput in{w, n, {25, 0.0025}, 0.2, 8, 0.9};
  const SummerDesign primary = PrimaryReturnSummer(in, kStandardPa);
  const SecondaryReturnDesign secondary = SecondaryReturnSummer(in, kStandardPa);
  EXPECT_TRUE(SameBits(primary.Supply, secondary.Supply));
  EXPECT_EQ(primary.SupplyMassKgPerS, secondary.SupplyMassKgPerS);
  EXPECT_GT(primary.ReheatKw, 0);
  ExpectRelation("coil saving = reheat", primary.ReheatKw,
                 static_cast<double>(static_cast<Real>(primary.CoilKw) - secondary.CoilKw));
}

// ---------------------------------------------------------------------------------------------
// Winter, primary return air.

struct WinterRow {
  const char* name;
  double outdoorT, outdoorRh, roomT, roomRh;
  RoomLoads loads;
  double mass, fresh;
  Humidifier humidifier;
  double steamT;
  double p;
  bool firstHeater;
};

const WinterRow kWinterRows[] = {
    {"−27 °C, spray with a first heater", -27, 0.7, 20, 0.45, Loads(-15, 0.001), 2, 0.3,
     Humidifier::WaterSpray, 100, kStandardPa, true},
    {"−27 °C, steam at 100 °C", -27, 0.7, 20, 0.45, Loads(-15, 0.001), 2, 0.3, Humidifier::Steam,
     100, kStandardPa, true},
    {"−8 °C, a mix warm enough to spray without a first heater", -8, 0.7, 20, 0.45,
     Loads(-15, 0.0025), 2, 0.3, Humidifier::WaterSpray, 100, kStandardPa, false},
    {"dry −5 °C air, a room without moisture: ε = −∞", -5, 0.3, 20, 0.45, Loads(-12, 0), 1.5, 0.3,
     Humidifier::WaterSpray, 100, kStandardPa, true},
    {"steam at 120 °C", -10, 0.6, 22, 0.4, Loads(-20, 0.002), 2.5, 0.25, Humidifier::Steam, 120,
     kStandardPa, true},
    {"at 2000 m, spray", -27, 0.7, 20, 0.45, Loads(-15, 0.001), 2, 0.3, Humidifier::WaterSpray, 100,
     kHighSitePa, true},
    {"at 2000 m, steam", -27, 0.7, 20, 0.45, Loads(-15, 0.001), 2, 0.3, Humidifier::Steam, 100,
     kHighSitePa, true},
};

TEST(PrimaryReturnWinter, MeetsItsRelationsAndBalances) {
  for (const WinterRow& r : kWinterRows) {
    SCOPED_TRACE(r.name);
    const MoistAirState w = At(r.outdoorT, r.outdoorRh, r.p), n = At(r.roomT, r.roomRh, r.p);
    const WinterDesignInput in{w, n, r.loads, r.mass, r.fresh, r.humidifier, 0.9, r.steamT};
    const WinterDesign d = PrimaryReturnWinter(in, r.p);
    const MoistAirState &c = d.Mix, &m = d.Heated, &l = d.Humidified, &o = d.Supply;
    const Real x = r.fresh, g = r.mass, q = r.loads.HeatKw;

    // O carries the room's heat loss and moisture gain at G.
    ExpectRelation("h_O = h_N − Q/G", n.Enthalpy - q / g, o.Enthalpy);
    ExpectRelation("d_O = d_N − 1000·W/G", n.HumidityRatio - 1000 * r.loads.MoistureKgPerS / g,
                   o.HumidityRatio);
    ExpectOnRoomLine(r.loads, d.Epsilon, o, n);
    ExpectRelation("room check G·(h_N − h_O) = Q", g * (static_cast<Real>(n.Enthalpy) - o.Enthalpy),
                   r.loads.HeatKw);

    ExpectRelation("h_C", x * w.Enthalpy + (1 - x) * n.Enthalpy, c.Enthalpy);
    ExpectRelation("d_C", x * w.HumidityRatio + (1 - x) * n.HumidityRatio, c.HumidityRatio);
    EXPECT_TRUE(SameBits(c, MixByFreshAirFraction(w, n, r.fresh, r.p)));

    // The first heater at constant d; none when the mix is warm enough.
    EXPECT_EQ(m.HumidityRatio, c.HumidityRatio);
    if (r.firstHeater) {
      EXPECT_GT(m.Enthalpy, c.Enthalpy);
    } else {
      EXPECT_TRUE(SameBits(m, c));
    }

    Real humidifierEnthalpy = 0;  // kW brought in with the water or steam
    if (r.humidifier == Humidifier::WaterSpray) {
      // The spray at constant h to d_O, ending at φ_L when there is a first heater.
      EXPECT_EQ(l.Enthalpy, m.Enthalpy);
      EXPECT_EQ(l.HumidityRatio, o.HumidityRatio);
      if (r.firstHeater) {
        ExpectRelation("φ_L", 0.9, l.RelativeHumidity, 1);
      } else {
        EXPECT_LT(l.RelativeHumidity, 0.9);
      }
      ExpectRelation("reheat", g * (static_cast<Real>(o.Enthalpy) - l.Enthalpy), d.ReheatKw);
    } else {
      // M on the steam line through O; the steam takes M to O.
      const Real steam = 2500 + 1.84L * r.steamT;
      ExpectRelation("M on the steam line", steam, static_cast<double>(Slope(m, o)));
      EXPECT_TRUE(SameBits(l, o));
      EXPECT_EQ(d.ReheatKw, 0);
      humidifierEnthalpy = static_cast<Real>(d.HumidifierKgPerS) * steam;
    }
    ExpectRelation("heater", g * (static_cast<Real>(m.Enthalpy) - c.Enthalpy), d.HeaterKw, 1);
    ExpectRelation("humidifier", g * (static_cast<Real>(o.HumidityRatio) - c.HumidityRatio) / 1000,
                   d.HumidifierKgPerS);
    ExpectRelation("fresh air", x * g * (static_cast<Real>(w.Enthalpy) - n.Enthalpy), d.FreshAirKw);

    // Everything the air gains between the mix and the supply comes from the heaters and the
    // humidifier.
    ExpectRelation(
        "heater + reheat + humidifier = G·(h_O − h_C)",
        g * (static_cast<Real>(o.Enthalpy) - c.Enthalpy),
        static_cast<double>(static_cast<Real>(d.HeaterKw) + d.ReheatKw + humidifierEnthalpy));

    ExpectSolverState("C", c, r.p);
    ExpectSolverState("M", m, r.p);
    ExpectSolverState("humidified", l, r.p);
    ExpectSolverState("O", o, r.p);
  }
}

// ---------------------------------------------------------------------------------------------
// Refusals, each with its message word for word.

TEST(SystemDesigns, EachRefusalHasItsMessage) {
  const double p = kStandardPa;
  const MoistAirState w = At(34, 0.6, p), n = At(26, 0.55, p);
  const MoistAirState cold = At(-8, 0.7, p), winterRoom = At(20, 0.45, p);
  const SummerDesignInput summer{w, n, {25, 0.0025}, 0.2, 8, 0.9};
  const WinterDesignInput winter{cold, winterRoom, {-15, 0.0025}, 2, 0.3, Humidifier::WaterSpray,
                                 0.9,  100};
  const auto withSummer = [&](const std::function<void(SummerDesignInput&)>& change) {
    SummerDesignInput in = summer;
    change(in);
    return in;
  };
  const auto withWinter = [&](const std::function<void(WinterDesignInput&)>& change) {
    WinterDesignInput in = winter;
    change(in);
    return in;
  };
  struct Row {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const Row rows[] = {
      // Loads of the wrong sign.
      {"summer load 0",
       [&] { PrimaryReturnSummer(withSummer([](auto& in) { in.Loads.HeatKw = 0; }), p); },
       kSummerHeatLoadText},
      {"summer heat loss",
       [&] { SecondaryReturnSummer(withSummer([](auto& in) { in.Loads.HeatKw = -5; }), p); },
       kSummerHeatLoadText},
      {"negative moisture",
       [&] {
         PrimaryReturnSummer(withSummer([](auto& in) { in.Loads.MoistureKgPerS = -1e-3; }), p);
       },
       kMoistureLoadText},
      {"winter heat gain",
       [&] { PrimaryReturnWinter(withWinter([](auto& in) { in.Loads.HeatKw = 5; }), p); },
       kWinterHeatLoadText},
      {"winter negative moisture",
       [&] {
         PrimaryReturnWinter(withWinter([](auto& in) { in.Loads.MoistureKgPerS = -1e-3; }), p);
       },
       kMoistureLoadText},
      // Fresh air outside (0, 1].
      {"no fresh air",
       [&] { PrimaryReturnSummer(withSummer([](auto& in) { in.FreshAirFraction = 0; }), p); },
       kDesignFreshAirFractionText},
      {"fresh air above 100 %",
       [&] { PrimaryReturnWinter(withWinter([](auto& in) { in.FreshAirFraction = 1.2; }), p); },
       kDesignFreshAirFractionText},
      // Δt0.
      {"Δt0 of 0",
       [&] { PrimaryReturnSummer(withSummer([](auto& in) { in.SupplyTempDifference = 0; }), p); },
       kSupplyTempDifferenceText},
      {"negative Δt0, secondary",
       [&] {
         SecondaryReturnSummer(withSummer([](auto& in) { in.SupplyTempDifference = -2; }), p);
       },
       kSupplyTempDifferenceText},
      {"no Δt0 for secondary return air",
       [&] {
         SecondaryReturnSummer(withSummer([](auto& in) { in.SupplyTempDifference.reset(); }), p);
       },
       kSecondaryReturnSupplyTempText},
      {"φ_L above 100 %",
       [&] {
         PrimaryReturnSummer(withSummer([](auto& in) { in.MachineDewPointRelativeHumidity = 1.1; }),
                             p);
       },
       kMachineDewPointRelativeHumidityText},
      // 26 °C less 9 K on this ε line is 17 °C at 86 %; a coil leaving at 80 % cannot give it.
      {"supply more humid than φ_L",
       [&] {
         PrimaryReturnSummer(withSummer([](auto& in) {
                               in.SupplyTempDifference = 9;
                               in.MachineDewPointRelativeHumidity = 0.8;
                             }),
                             p);
       },
       kSupplyMoreHumidThanCoilText},
      {"supply more humid than φ_L, secondary",
       [&] {
         SecondaryReturnSummer(withSummer([](auto& in) {
                                 in.SupplyTempDifference = 9;
                                 in.MachineDewPointRelativeHumidity = 0.8;
                               }),
                               p);
       },
       kSupplyMoreHumidThanCoilText},
      // All outdoor air at 30 °C / 30 %, drier than the machine dew point of 10.2 g/kg.
      {"a mix drier than L",
       [&] {
         PrimaryReturnSummer(withSummer([&](auto& in) {
                               in.Outdoor = At(30, 0.3, p);
                               in.FreshAirFraction = 1;
                             }),
                             p);
       },
       kMixNotDehumidifiableText},
      // The coil passes G_L = 1.80 kg/s of the 2.26 kg/s supplied: 80 % fresh air is 1.81.
      {"more fresh air than passes the coil",
       [&] { SecondaryReturnSummer(withSummer([](auto& in) { in.FreshAirFraction = 0.8; }), p); },
       kFreshAirExceedsCoilAirText},
      // Two nearly saturated streams, 40 °C and 20 °C: the straight mix lies in fog.
      {"summer mix in fog",
       [&] {
         PrimaryReturnSummer(withSummer([&](auto& in) {
                               in.Outdoor = At(40, 0.95, p);
                               in.Room = At(20, 0.95, p);
                               in.FreshAirFraction = 0.5;
                             }),
                             p);
       },
       kDesignMixBeyondSaturationText},
      {"winter mix in fog",
       [&] {
         PrimaryReturnWinter(withWinter([&](auto& in) {
                               in.Outdoor = At(-27, 0.9, p);
                               in.Room = At(22, 0.6, p);
                               in.FreshAirFraction = 0.5;
                             }),
                             p);
       },
       kDesignMixBeyondSaturationText},
      // A supply temperature on the ε line that lies in fog.
      {"summer supply beyond saturation",
       [&] { PrimaryReturnSummer(withSummer([](auto& in) { in.SupplyTempDifference = 15; }), p); },
       kSupplyTempBeyondSaturationText},
      // The winter supply state.
      {"G of 0",
       [&] { PrimaryReturnWinter(withWinter([](auto& in) { in.SupplyMassKgPerS = 0; }), p); },
       kSupplyMassText},
      // 2.5 g/s of moisture over 0.1 kg/s: 25 g/kg drier than the room's 6.6 g/kg.
      {"supply humidity ratio below 0",
       [&] { PrimaryReturnWinter(withWinter([](auto& in) { in.SupplyMassKgPerS = 0.1; }), p); },
       kWinterSupplyNegativeHumidityText},
      // Mild outdoor air, little fresh air and a huge flow: the mix is warmer than the supply.
      {"a supply that would need cooling",
       [&] {
         PrimaryReturnWinter(withWinter([&](auto& in) {
                               in.Outdoor = At(30, 0.2, p);
                               in.Loads = {-1, 0.0001};
                               in.SupplyMassKgPerS = 10;
                             }),
                             p);
       },
       kSupplyNeedsCoolingText},
      // Humid outdoor air: the mix holds more water than the supply.
      {"a mix that needs no humidification",
       [&] { PrimaryReturnWinter(withWinter([&](auto& in) { in.Outdoor = At(8, 0.95, p); }), p); },
       kNoHumidificationNeededText},
      // O at 30.5 °C / 19.6 % is more humid than a spray ending at 15 %.
      {"winter supply more humid than the spray's φ",
       [&] {
         PrimaryReturnWinter(
             withWinter([](auto& in) { in.MachineDewPointRelativeHumidity = 0.15; }), p);
       },
       kWinterSupplyMoreHumidThanSprayText},
      // Warm dry outdoor air, half of the supply: the mix (27.5 °C) is warmer than the steam
      // line's M at its humidity ratio, though lower in enthalpy than O.
      {"steam with a mix above M",
       [&] {
         PrimaryReturnWinter(withWinter([&](auto& in) {
                               in.Outdoor = At(35, 0.1, p);
                               in.FreshAirFraction = 0.5;
                               in.Loads = {-5, 0.0005};
                               in.SupplyMassKgPerS = 1;
                               in.Humidification = Humidifier::Steam;
                             }),
                             p);
       },
       kSteamMixAboveText},
      {"pressure 0", [&] { PrimaryReturnSummer(summer, 0); }, kPressureNotPositiveText},
      {"winter pressure 0", [&] { PrimaryReturnWinter(winter, 0); }, kPressureNotPositiveText},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ExpectRefused(r.call, r.message);
  }
}

TEST(SystemDesigns, MessagesReadAsWritten) {
  EXPECT_STREQ(kSummerHeatLoadText, "夏季设计的室内冷负荷Q必须大于0：请输入房间的得热量（kW）");
  EXPECT_STREQ(kWinterHeatLoadText, "冬季设计的室内热负荷Q必须小于0：房间失热，请输入负值（kW）");
  EXPECT_STREQ(kMoistureLoadText, "室内湿负荷W不能小于0：请输入房间的散湿量（kg/s）");
  EXPECT_STREQ(kDesignFreshAirFractionText, "新风比必须大于0且不超过100%：请修改新风比");
  EXPECT_STREQ(kSupplyTempDifferenceText, "送风温差Δt0必须大于0：请输入正的送风温差");
  EXPECT_STREQ(kSecondaryReturnSupplyTempText,
               "二次回风设计需要送风温差Δt0：请输入送风温差，二次回风不能露点送风");
  EXPECT_STREQ(kMachineDewPointRelativeHumidityText,
               "机器露点相对湿度必须大于0且不超过100%：请修改机器露点相对湿度");
  EXPECT_STREQ(
      kSupplyMoreHumidThanCoilText,
      "送风状态比机器露点相对湿度还湿，表冷器和再热处理不到：请减小送风温差或提高机器露点相对"
      "湿度");
  EXPECT_STREQ(
      kMixNotDehumidifiableText,
      "混合状态不比机器露点更湿更热，表冷器无法冷却除湿到机器露点：请减小新风比或检查室外状态");
  EXPECT_STREQ(kFreshAirExceedsCoilAirText,
               "新风量大于通过表冷器的风量，二次回风无法实现：请减小新风比或加大送风温差");
  EXPECT_STREQ(kDesignMixBeyondSaturationText,
               "新风与回风混合后在饱和线以外（起雾）：请减小新风比或先预热新风");
  EXPECT_STREQ(kSupplyMassText, "送风量G必须大于0：请输入送风量或取夏季设计的送风量");
  EXPECT_STREQ(kWinterSupplyNegativeHumidityText,
               "送风含湿量小于0：室内湿负荷相对送风量太大，请加大送风量G");
  EXPECT_STREQ(kSupplyNeedsCoolingText,
               "混合状态的焓高于送风状态，冬季送风还需要冷却：请减小送风量G或加大新风比");
  EXPECT_STREQ(kNoHumidificationNeededText,
               "混合状态的含湿量已不低于送风含湿量，不需要加湿：请加大新风比，或改用只加热的方案");
  EXPECT_STREQ(
      kWinterSupplyMoreHumidThanSprayText,
      "送风状态比喷水后的相对湿度还湿，再热达不到送风状态：请加大送风量G或提高喷水后的相对湿度");
  EXPECT_STREQ(
      kSteamMixAboveText,
      "混合状态的焓高于蒸汽加湿线上的M点，只用蒸汽加湿会越过送风状态：请加大新风比、减小送风量G"
      "或改用喷水加湿");
}

}  // namespace
}  // namespace nimbrel
