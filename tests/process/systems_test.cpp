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
    const WinterDesignInput in{w,   n,        r.loads,     r.mass, r.fresh, r.humidifier,
                               0.9, r.steamT, std::nullopt};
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
// Winter: heating only, and the fresh air preheated before it mixes.

struct WinterVariantRow {
  const char* name;
  double outdoorT, outdoorRh, roomT, roomRh;
  RoomLoads loads;
  double mass, fresh;
  Humidifier humidifier;
  std::optional<double> preheat;
  double p;
};

const WinterVariantRow kWinterVariantRows[] = {
    {"heating only", -5, 0.5, 20, 0.4, Loads(-15, 0.001), 2, 0.3, Humidifier::None, std::nullopt,
     kStandardPa},
    {"heating only at 2000 m", -5, 0.5, 20, 0.4, Loads(-15, 0.001), 2, 0.3, Humidifier::None,
     std::nullopt, kHighSitePa},
    // A humidified design would need d_O = 6.0 − 1000·0.05/2 below 0; heating alone does not.
    {"heating only, a room that adds much moisture", -5, 0.5, 20, 0.4, Loads(-15, 0.05), 2, 0.3,
     Humidifier::None, std::nullopt, kStandardPa},
    {"heating only, preheated", -20, 0.6, 20, 0.4, Loads(-15, 0.001), 2, 0.3, Humidifier::None, 0.0,
     kStandardPa},
    {"preheat and spray", -27, 0.7, 20, 0.45, Loads(-15, 0.001), 2, 0.3, Humidifier::WaterSpray,
     5.0, kStandardPa},
    {"preheat and spray at 2000 m", -27, 0.7, 20, 0.45, Loads(-15, 0.001), 2, 0.3,
     Humidifier::WaterSpray, 5.0, kHighSitePa},
    {"preheat and steam", -27, 0.7, 20, 0.45, Loads(-15, 0.001), 2, 0.3, Humidifier::Steam, 5.0,
     kStandardPa},
    {"preheat and steam at 2000 m", -27, 0.7, 20, 0.45, Loads(-15, 0.001), 2, 0.3,
     Humidifier::Steam, 5.0, kHighSitePa},
    // Without the preheat this mix lies in fog (the refusal below).
    {"a preheat that clears the fog of the mix", -27, 0.9, 22, 0.6, Loads(-15, 0.001), 2, 0.5,
     Humidifier::WaterSpray, 0.0, kStandardPa},
    {"a preheat below the outdoor air is none", -5, 0.5, 20, 0.4, Loads(-15, 0.001), 2, 0.3,
     Humidifier::Steam, -10.0, kStandardPa},
};

TEST(PrimaryReturnWinter, HeatsOnlyOrPreheatsByItsRelations) {
  for (const WinterVariantRow& r : kWinterVariantRows) {
    SCOPED_TRACE(r.name);
    const MoistAirState w = At(r.outdoorT, r.outdoorRh, r.p), n = At(r.roomT, r.roomRh, r.p);
    const WinterDesignInput in{w, n, r.loads, r.mass, r.fresh, r.humidifier, 0.9, 100, r.preheat};
    const WinterDesign d = PrimaryReturnWinter(in, r.p);
    const MoistAirState &wp = d.Preheated, &c = d.Mix, &o = d.Supply;
    const Real x = r.fresh, g = r.mass, q = r.loads.HeatKw;

    // W' at W's d, at the preheat temperature; W itself without a preheat above it.
    if (r.preheat && *r.preheat > r.outdoorT) {
      EXPECT_EQ(wp.HumidityRatio, w.HumidityRatio);
      ExpectRelation("t_W'", *r.preheat, wp.DryBulbTemp, 1);
      ExpectSolverState("W'", wp, r.p);
    } else {
      EXPECT_TRUE(SameBits(wp, w));
    }
    EXPECT_TRUE(SameBits(c, MixByFreshAirFraction(wp, n, r.fresh, r.p)));
    EXPECT_LE(c.RelativeHumidity, 1.0);
    ExpectRelation("h_O = h_N − Q/G", n.Enthalpy - q / g, o.Enthalpy);
    ExpectRelation("preheater x·G·(h_W' − h_W)",
                   x * g * (static_cast<Real>(wp.Enthalpy) - w.Enthalpy), d.PreheaterKw, 1);
    ExpectRelation("fresh air x·G·(h_W − h_N), W as outdoors",
                   x * g * (static_cast<Real>(w.Enthalpy) - n.Enthalpy), d.FreshAirKw);
    ExpectRelation("heater", g * (static_cast<Real>(d.Heated.Enthalpy) - c.Enthalpy), d.HeaterKw,
                   1);

    if (r.humidifier == Humidifier::None) {
      // Heated at constant d straight to the supply enthalpy; the room settles drier than N.
      EXPECT_EQ(o.HumidityRatio, c.HumidityRatio);
      EXPECT_TRUE(SameBits(d.Heated, o));
      EXPECT_TRUE(SameBits(d.Humidified, o));
      EXPECT_EQ(d.ReheatKw, 0);
      EXPECT_EQ(d.HumidifierKgPerS, 0);
      ExpectRelation("the room reaches d_O + 1000·W/G",
                     o.HumidityRatio + 1000 * static_cast<Real>(r.loads.MoistureKgPerS) / g,
                     d.RoomHumidityRatio);
    } else {
      ExpectRelation("d_O = d_N − 1000·W/G", n.HumidityRatio - 1000 * r.loads.MoistureKgPerS / g,
                     o.HumidityRatio);
      EXPECT_EQ(d.RoomHumidityRatio, n.HumidityRatio);
    }
    const Real steamHeat = r.humidifier == Humidifier::Steam
                               ? static_cast<Real>(d.HumidifierKgPerS) * (2500 + 1.84L * 100)
                               : 0;
    ExpectRelation("humidifier heat", steamHeat, d.HumidifierHeatKw, 1);
    ExpectRelation("preheater + heater + reheat + humidifier = G·h_O − (x·G·h_W + (1 − x)·G·h_N)",
                   g * o.Enthalpy - (x * g * w.Enthalpy + (1 - x) * g * n.Enthalpy),
                   static_cast<double>(static_cast<Real>(d.PreheaterKw) + d.HeaterKw + d.ReheatKw +
                                       d.HumidifierHeatKw));
    ExpectSolverState("C", c, r.p);
    ExpectSolverState("O", o, r.p);
  }
}

// ---------------------------------------------------------------------------------------------
// Fan coils with dedicated fresh air.

struct FanCoilRow {
  const char* name;
  FreshAirTreatment treatment;
  std::optional<double> supplyDifference;
  double freshMass;
  double p;
};

const FanCoilRow kFanCoilRows[] = {
    {"to the room's enthalpy, Δt0 8 K", FreshAirTreatment::ToRoomEnthalpy, 8, 0.5, kStandardPa},
    {"to the room's enthalpy, at the machine dew point", FreshAirTreatment::ToRoomEnthalpy,
     std::nullopt, 0.5, kStandardPa},
    {"to the room's humidity ratio, Δt0 8 K", FreshAirTreatment::ToRoomHumidityRatio, 8, 0.5,
     kStandardPa},
    {"to the room's humidity ratio, at the machine dew point",
     FreshAirTreatment::ToRoomHumidityRatio, std::nullopt, 0.6, kStandardPa},
    {"taking the room's moisture, Δt0 8 K", FreshAirTreatment::ToTakeRoomMoisture, 8, 0.5,
     kStandardPa},
    {"taking the room's moisture, at the machine dew point", FreshAirTreatment::ToTakeRoomMoisture,
     std::nullopt, 0.8, kStandardPa},
    {"to the room's enthalpy at 2000 m", FreshAirTreatment::ToRoomEnthalpy, 8, 0.5, kHighSitePa},
    {"to the room's humidity ratio at 2000 m", FreshAirTreatment::ToRoomHumidityRatio, 8, 0.5,
     kHighSitePa},
    {"taking the room's moisture at 2000 m", FreshAirTreatment::ToTakeRoomMoisture, 8, 0.5,
     kHighSitePa},
};

TEST(FanCoilWithFreshAir, MeetsItsRelationsAndBalances) {
  for (const FanCoilRow& r : kFanCoilRows) {
    SCOPED_TRACE(r.name);
    const MoistAirState w = At(34, 0.6, r.p), n = At(26, 0.55, r.p);
    const RoomLoads loads = Loads(25, 0.0025);
    const FanCoilDesignInput in{w, n, loads, r.freshMass, r.treatment, r.supplyDifference, 0.9};
    const FanCoilDesign d = FanCoilWithFreshAir(in, r.p);
    const MoistAirState &l = d.FreshAirLeaving, &o = d.Supply, &m = d.FanCoilLeaving;
    const Real g = d.SupplyMassKgPerS, gW = r.freshMass, gF = d.FanCoilMassKgPerS;

    // O on the room's ε line, at t_N − Δt0 or φ_L; G carries Q.
    ExpectOnRoomLine(loads, d.Epsilon, o, n);
    if (r.supplyDifference) {
      ExpectRelation("t_O = t_N − Δt0", n.DryBulbTemp - *r.supplyDifference, o.DryBulbTemp, 1);
    } else {
      ExpectRelation("φ_O = φ_L", 0.9, o.RelativeHumidity, 1);
    }
    ExpectRelation("G = Q / (h_N − h_O)",
                   loads.HeatKw / (static_cast<Real>(n.Enthalpy) - o.Enthalpy), d.SupplyMassKgPerS);
    ExpectRelation("volume G·v_O·3600", g * o.SpecVolume * 3600, d.SupplyVolumeM3PerH);
    ExpectRelation("G_F = G − G_W", g - gW, d.FanCoilMassKgPerS);

    // L by the treatment, at φ_L.
    ExpectRelation("φ_L of L", 0.9, l.RelativeHumidity, 1);
    switch (r.treatment) {
      case FreshAirTreatment::ToRoomEnthalpy:
        ExpectRelation("h_L = h_N", n.Enthalpy, l.Enthalpy);
        break;
      case FreshAirTreatment::ToRoomHumidityRatio:
        EXPECT_EQ(l.HumidityRatio, n.HumidityRatio);
        break;
      case FreshAirTreatment::ToTakeRoomMoisture:
        ExpectRelation("d_L = d_N − 1000·W/G_W", n.HumidityRatio - 1000 * loads.MoistureKgPerS / gW,
                       l.HumidityRatio);
        EXPECT_EQ(m.HumidityRatio, n.HumidityRatio);
        EXPECT_EQ(d.FanCoilCondensateKgPerS, 0);
        break;
    }

    // The two streams together are G of O, in h and in d.
    ExpectRelation("G_W·h_L + G_F·h_M = G·h_O", g * o.Enthalpy,
                   static_cast<double>(gW * l.Enthalpy + gF * m.Enthalpy));
    ExpectRelation("G_W·d_L + G_F·d_M = G·d_O", g * o.HumidityRatio,
                   static_cast<double>(gW * l.HumidityRatio + gF * m.HumidityRatio));
    // The fan coils only cool, and dry or not at all.
    EXPECT_LE(m.Enthalpy, n.Enthalpy);
    EXPECT_LE(m.HumidityRatio, n.HumidityRatio);
    EXPECT_LE(m.DryBulbTemp, n.DryBulbTemp);

    ExpectRelation("fresh-air coil", gW * (static_cast<Real>(w.Enthalpy) - l.Enthalpy),
                   d.FreshAirCoilKw);
    ExpectRelation("fan coils", gF * (static_cast<Real>(n.Enthalpy) - m.Enthalpy), d.FanCoilKw);
    ExpectRelation("fresh air", gW * (static_cast<Real>(w.Enthalpy) - n.Enthalpy), d.FreshAirKw);
    ExpectRelation("fresh-air condensate",
                   gW * (static_cast<Real>(w.HumidityRatio) - l.HumidityRatio) / 1000,
                   d.FreshAirCondensateKgPerS);
    ExpectRelation("fan-coil condensate",
                   gF * (static_cast<Real>(n.HumidityRatio) - m.HumidityRatio) / 1000,
                   d.FanCoilCondensateKgPerS, 1e-12L);
    ExpectRelation("fresh-air coil + fan coils = Q + fresh air",
                   static_cast<Real>(loads.HeatKw) + d.FreshAirKw,
                   static_cast<double>(static_cast<Real>(d.FreshAirCoilKw) + d.FanCoilKw));

    ExpectSolverState("L", l, r.p);
    ExpectSolverState("O", o, r.p);
    ExpectSolverState("M", m, r.p);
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
                                 0.9,  100,        std::nullopt};
  const FanCoilDesignInput fanCoil{w,   n,  {25, 0.0025}, 0.5, FreshAirTreatment::ToRoomEnthalpy,
                                   8.0, 0.9};
  const auto withFanCoil = [&](const std::function<void(FanCoilDesignInput&)>& change) {
    FanCoilDesignInput in = fanCoil;
    change(in);
    return in;
  };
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
      // Heating only: a mix warmer than the supply is still refused.
      {"heating only with a mix above the supply",
       [&] {
         PrimaryReturnWinter(withWinter([&](auto& in) {
                               in.Outdoor = At(30, 0.2, p);
                               in.Loads = {-1, 0.0001};
                               in.SupplyMassKgPerS = 10;
                               in.Humidification = Humidifier::None;
                             }),
                             p);
       },
       kSupplyNeedsCoolingText},
      // Fan coils.
      {"fan coil, load 0",
       [&] { FanCoilWithFreshAir(withFanCoil([](auto& in) { in.Loads.HeatKw = 0; }), p); },
       kSummerHeatLoadText},
      {"fan coil, negative moisture",
       [&] {
         FanCoilWithFreshAir(withFanCoil([](auto& in) { in.Loads.MoistureKgPerS = -1e-4; }), p);
       },
       kMoistureLoadText},
      {"fan coil, no fresh air",
       [&] { FanCoilWithFreshAir(withFanCoil([](auto& in) { in.FreshAirMassKgPerS = 0; }), p); },
       kFreshAirMassText},
      {"fan coil, Δt0 below 0",
       [&] { FanCoilWithFreshAir(withFanCoil([](auto& in) { in.SupplyTempDifference = -1; }), p); },
       kSupplyTempDifferenceText},
      {"fan coil, φ_L of 0",
       [&] {
         FanCoilWithFreshAir(withFanCoil([](auto& in) { in.MachineDewPointRelativeHumidity = 0; }),
                             p);
       },
       kMachineDewPointRelativeHumidityText},
      {"fan coil, pressure 0", [&] { FanCoilWithFreshAir(fanCoil, 0); }, kPressureNotPositiveText},
      // G is 2.16 kg/s at Δt0 = 8 K.
      {"fan coil, as much fresh air as supply air",
       [&] { FanCoilWithFreshAir(withFanCoil([](auto& in) { in.FreshAirMassKgPerS = 3; }), p); },
       kFanCoilFreshAirExceedsSupplyText},
      // 2.5 g/s of moisture over 0.2 kg/s is 12.5 g/kg, more than the room's 11.6.
      {"fan coil, too little fresh air to take the moisture",
       [&] {
         FanCoilWithFreshAir(withFanCoil([](auto& in) {
                               in.FreshAirMassKgPerS = 0.2;
                               in.Treatment = FreshAirTreatment::ToTakeRoomMoisture;
                             }),
                             p);
       },
       kFreshAirTooLittleForMoistureText},
      // Outdoor air at 30 °C / 30 % holds 8.0 g/kg, less than the room's 11.6.
      {"fan coil, outdoor air drier than L",
       [&] {
         FanCoilWithFreshAir(withFanCoil([&](auto& in) {
                               in.Outdoor = At(30, 0.3, p);
                               in.Treatment = FreshAirTreatment::ToRoomHumidityRatio;
                             }),
                             p);
       },
       kFreshAirCoilNotDehumidifyingText},
      // Nearly all the supply is fresh air at h_N: the fan coils would have to leave fog.
      {"fan coil, M beyond saturation",
       [&] { FanCoilWithFreshAir(withFanCoil([](auto& in) { in.FreshAirMassKgPerS = 2; }), p); },
       kFanCoilLeavingBeyondSaturationText},
      // A supply 2 K below the room, most of it fresh air colder than O: M is warmer than N.
      {"fan coil, M warmer than N",
       [&] {
         FanCoilWithFreshAir(withFanCoil([](auto& in) {
                               in.SupplyTempDifference = 2;
                               in.Treatment = FreshAirTreatment::ToRoomHumidityRatio;
                               in.MachineDewPointRelativeHumidity = 0.95;
                               in.FreshAirMassKgPerS = 6;
                             }),
                             p);
       },
       kFanCoilWarmerThanRoomText},
      {"winter pressure 0", [&] { PrimaryReturnWinter(winter, 0); }, kPressureNotPositiveText},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ExpectRefused(r.call, r.message);
  }
}

TEST(SystemDesigns, MessagesReadAsWritten) {
  EXPECT_STREQ(kFreshAirMassText, "新风量G_W必须大于0：请输入新风量（kg/s或m³/h）");
  EXPECT_STREQ(
      kFanCoilFreshAirExceedsSupplyText,
      "新风量不小于送风量，风机盘管没有风量可处理：请减小新风量，或减小送风温差以加大送风量");
  EXPECT_STREQ(kFanCoilLeavingBeyondSaturationText,
               "风机盘管出风M在饱和线以外（起雾）：请改选新风处理方式、减小新风量或减小送风温差");
  EXPECT_STREQ(
      kFanCoilWarmerThanRoomText,
      "风机盘管出风M比室内状态N更热或更湿，风机盘管只能冷却除湿：请减小新风量或改选新风处理方式");
  EXPECT_STREQ(kFreshAirTooLittleForMoistureText,
               "新风量太小，处理后的新风带不走室内全部湿负荷：请加大新风量或改选新风处理方式");
  EXPECT_STREQ(kFreshAirCoilNotDehumidifyingText,
               "室外空气不比处理后的新风L更湿更热，新风表冷器无法冷却除湿到L：请改选新风处理方式或"
               "检查室外状态");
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
