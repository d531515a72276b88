// SPDX-License-Identifier: MIT
#include "process/systems.hpp"

#include <cmath>
#include <limits>

#include "calc/fp_fault.hpp"
#include "process/process.hpp"

// As in the rest of the layer, every formula runs left to right in long double and each kept
// value is rounded to a double once.

namespace nimbrel {
namespace {

MoistAirState StateAt(double h, double d, double p) {
  return SolveKnownCondition(EnthalpyHumidityRatio, h, d, p);
}

bool BeyondSaturation(double h, double d, double p) {
  return internal::RelativeHumidityAt(h, d, p) > 1.0 + 1e-9;
}

// ε = Q / W (kW over kg/s: kJ/kg); a room that adds no moisture gives the vertical line, +∞ for a
// summer room and −∞ for a winter one.
double RoomEpsilon(const RoomLoads& loads) {
  if (loads.MoistureKgPerS == 0.0) {
    return loads.HeatKw > 0 ? std::numeric_limits<double>::infinity()
                            : -std::numeric_limits<double>::infinity();
  }
  return StoreDouble(static_cast<long double>(loads.HeatKw) / loads.MoistureKgPerS);
}

void RequireMoistureLoad(const RoomLoads& loads) {
  if (!(loads.MoistureKgPerS >= 0.0)) throw EImpossibleState(kMoistureLoadText);
}

void RequireDesignInputs(double freshAirFraction, double machineDewPointRelativeHumidity,
                         double p) {
  if (!(freshAirFraction > 0.0 && freshAirFraction <= 1.0)) {
    throw EImpossibleState(kDesignFreshAirFractionText);
  }
  if (!(machineDewPointRelativeHumidity > 0.0 && machineDewPointRelativeHumidity <= 1.0)) {
    throw EImpossibleState(kMachineDewPointRelativeHumidityText);
  }
  if (!(p > 0.0)) throw EImpossibleState(kPressureNotPositiveText);
}

// The mix of `fresh` (massFresh) and `room` (massRoom) as MixStreams gives it, with a mass of 0
// allowed for the room air (all fresh air). A straight mix of cold outdoor air near saturation
// with warm room air can cross the curved saturation line: that is fog, and the design's
// message says what to change.
MoistAirState DesignMix(const MoistAirState& fresh, double massFresh, const MoistAirState& room,
                        double massRoom, double p) {
  const internal::EnthalpyAndRatio mixed =
      internal::MixedEnthalpyAndRatio(fresh, massFresh, room, massRoom);
  if (BeyondSaturation(mixed.Enthalpy, mixed.HumidityRatio, p)) {
    throw EImpossibleState(kDesignMixBeyondSaturationText);
  }
  return StateAt(mixed.Enthalpy, mixed.HumidityRatio, p);
}

// By the fresh-air fraction x of the supply air: the fraction step's masses x and 1 − x.
MoistAirState MixByFraction(const MoistAirState& fresh, const MoistAirState& room, double x,
                            double p) {
  return DesignMix(fresh, x, room, StoreDouble(1.0L - x), p);
}

// The state at φ_L on the line of constant d through the supply state: the air leaving the coil
// (summer) or the spray (winter), which the reheat takes on to the supply state at constant d.
// The supply state itself when it is at φ_L already; refused with `tooHumid` when it is more humid
// than φ_L, since the reheat would then have to cool.
MoistAirState AtRelativeHumidityBelow(const MoistAirState& supply, double phi, double p,
                                      const char* tooHumid) {
  const double supplyPhi = supply.RelativeHumidity;
  if (std::fabs(static_cast<long double>(supplyPhi) - phi) <= 1e-9L) return supply;
  if (supplyPhi > phi) throw EImpossibleState(tooHumid);
  return HeatMoistureLineTo(supply, std::numeric_limits<double>::infinity(),
                            LineEnd::RelativeHumidity, phi, p);
}

// The coil takes C to L by cooling and dehumidifying: C must be more humid, and higher in
// enthalpy, than L. A mix as dry as L would only be cooled, and a drier one would need water.
void RequireDehumidifiable(const MoistAirState& mix, const MoistAirState& leaving) {
  if (!(mix.HumidityRatio >= leaving.HumidityRatio && mix.Enthalpy > leaving.Enthalpy)) {
    throw EImpossibleState(kMixNotDehumidifiableText);
  }
}

// x·G·(h_W − h_N), kW: what the outdoor air brings in over room air.
double FreshAirLoad(double x, double massKgPerS, const MoistAirState& outdoor,
                    const MoistAirState& room) {
  return StoreDouble(static_cast<long double>(x) * massKgPerS *
                     (static_cast<long double>(outdoor.Enthalpy) - room.Enthalpy));
}

// G·(h_a − h_b), kW.
double LoadBetween(double massKgPerS, double hA, double hB) {
  return StoreDouble(massKgPerS * (static_cast<long double>(hA) - hB));
}

// G·(d_a − d_b)/1000, kg/s.
double WaterBetween(double massKgPerS, double dA, double dB) {
  return StoreDouble(massKgPerS * (static_cast<long double>(dA) - dB) / 1000.0L);
}

void RequireSummerInputs(const SummerDesignInput& in, double p) {
  if (!(in.Loads.HeatKw > 0.0)) throw EImpossibleState(kSummerHeatLoadText);
  RequireMoistureLoad(in.Loads);
  if (in.SupplyTempDifference && !(*in.SupplyTempDifference > 0.0)) {
    throw EImpossibleState(kSupplyTempDifferenceText);
  }
  RequireDesignInputs(in.FreshAirFraction, in.MachineDewPointRelativeHumidity, p);
}

}  // namespace

SummerDesign PrimaryReturnSummer(const SummerDesignInput& in, double p) {
  RequireSummerInputs(in, p);
  SummerDesign design;
  design.Epsilon = RoomEpsilon(in.Loads);
  const double phiL = in.MachineDewPointRelativeHumidity;
  design.Mix = MixByFraction(in.Outdoor, in.Room, in.FreshAirFraction, p);
  if (in.SupplyTempDifference) {
    design.Supply =
        HeatMoistureLineAtSupplyTemp(in.Room, design.Epsilon, *in.SupplyTempDifference, p);
    design.CoilLeaving =
        AtRelativeHumidityBelow(design.Supply, phiL, p, kSupplyMoreHumidThanCoilText);
  } else {
    design.Supply = HeatMoistureLineAtRelativeHumidity(in.Room, design.Epsilon, p, phiL);
    design.CoilLeaving = design.Supply;
  }
  RequireDehumidifiable(design.Mix, design.CoilLeaving);

  const SupplyAirFlow flow = SupplyAirFlowForLoad(in.Room, design.Supply, in.Loads.HeatKw);
  const double g = flow.MassKgPerS;
  design.SupplyMassKgPerS = g;
  design.SupplyVolumeM3PerH = flow.VolumeM3PerH;
  design.CoilKw = LoadBetween(g, design.Mix.Enthalpy, design.CoilLeaving.Enthalpy);
  design.ReheatKw = LoadBetween(g, design.Supply.Enthalpy, design.CoilLeaving.Enthalpy);
  design.FreshAirKw = FreshAirLoad(in.FreshAirFraction, g, in.Outdoor, in.Room);
  design.CondensateKgPerS =
      WaterBetween(g, design.Mix.HumidityRatio, design.CoilLeaving.HumidityRatio);
  return design;
}

SecondaryReturnDesign SecondaryReturnSummer(const SummerDesignInput& in, double p) {
  if (!in.SupplyTempDifference) throw EImpossibleState(kSecondaryReturnSupplyTempText);
  RequireSummerInputs(in, p);
  SecondaryReturnDesign design;
  design.Epsilon = RoomEpsilon(in.Loads);
  design.Supply =
      HeatMoistureLineAtSupplyTemp(in.Room, design.Epsilon, *in.SupplyTempDifference, p);
  // O is a mix of L and room air, so L lies on the line from N through O, beyond O: the first
  // state at φ_L down the ε line. Found before O, it would make the second return air negative.
  design.CoilLeaving = HeatMoistureLineAtRelativeHumidity(in.Room, design.Epsilon, p,
                                                          in.MachineDewPointRelativeHumidity);
  if (!(design.CoilLeaving.Enthalpy <= design.Supply.Enthalpy)) {
    throw EImpossibleState(kSupplyMoreHumidThanCoilText);
  }

  const SupplyAirFlow flow = SupplyAirFlowForLoad(in.Room, design.Supply, in.Loads.HeatKw);
  const double g = flow.MassKgPerS;
  design.SupplyMassKgPerS = g;
  design.SupplyVolumeM3PerH = flow.VolumeM3PerH;
  // The lever rule on the line N–O–L, by enthalpy.
  const long double roomH = in.Room.Enthalpy;
  const double coilMass =
      StoreDouble(g * (roomH - design.Supply.Enthalpy) / (roomH - design.CoilLeaving.Enthalpy));
  design.CoilMassKgPerS = coilMass;
  design.SecondReturnMassKgPerS = StoreDouble(static_cast<long double>(g) - coilMass);

  // The coil's air: all the fresh air and the first return air.
  const double freshMass = StoreDouble(static_cast<long double>(in.FreshAirFraction) * g);
  if (!(freshMass <= coilMass)) throw EImpossibleState(kFreshAirExceedsCoilAirText);
  design.Mix = DesignMix(in.Outdoor, freshMass, in.Room,
                         StoreDouble(static_cast<long double>(coilMass) - freshMass), p);
  RequireDehumidifiable(design.Mix, design.CoilLeaving);

  design.CoilKw = LoadBetween(coilMass, design.Mix.Enthalpy, design.CoilLeaving.Enthalpy);
  design.FreshAirKw = FreshAirLoad(in.FreshAirFraction, g, in.Outdoor, in.Room);
  design.CondensateKgPerS =
      WaterBetween(coilMass, design.Mix.HumidityRatio, design.CoilLeaving.HumidityRatio);
  return design;
}

WinterDesign PrimaryReturnWinter(const WinterDesignInput& in, double p) {
  if (!(in.Loads.HeatKw < 0.0)) throw EImpossibleState(kWinterHeatLoadText);
  RequireMoistureLoad(in.Loads);
  if (!(in.SupplyMassKgPerS > 0.0)) throw EImpossibleState(kSupplyMassText);
  RequireDesignInputs(in.FreshAirFraction, in.MachineDewPointRelativeHumidity, p);
  const double g = in.SupplyMassKgPerS;

  WinterDesign design;
  design.Epsilon = RoomEpsilon(in.Loads);
  // The supply state that carries the room's heat loss and moisture gain at G.
  const double hO = StoreDouble(in.Room.Enthalpy - static_cast<long double>(in.Loads.HeatKw) / g);
  const double dO = StoreDouble(in.Room.HumidityRatio - 1000.0L * in.Loads.MoistureKgPerS / g);
  // Warmer and drier than the room, O lies further from saturation than the room does.
  if (!(dO >= 0.0)) throw EImpossibleState(kWinterSupplyNegativeHumidityText);
  design.Supply = StateAt(hO, dO, p);

  design.Mix = MixByFraction(in.Outdoor, in.Room, in.FreshAirFraction, p);
  const MoistAirState& c = design.Mix;
  if (c.Enthalpy > hO) throw EImpossibleState(kSupplyNeedsCoolingText);
  if (!(dO - static_cast<long double>(c.HumidityRatio) > 1e-9L)) {
    throw EImpossibleState(kNoHumidificationNeededText);
  }

  if (in.Humidification == Humidifier::WaterSpray) {
    const MoistAirState leaving = AtRelativeHumidityBelow(
        design.Supply, in.MachineDewPointRelativeHumidity, p, kWinterSupplyMoreHumidThanSprayText);
    if (c.Enthalpy >= leaving.Enthalpy) {
      // Warm enough already: the spray starts from the mix and ends drier than φ_L.
      design.Heated = c;
      design.Humidified = StateAt(c.Enthalpy, dO, p);
    } else {
      design.Heated = StateAt(leaving.Enthalpy, c.HumidityRatio, p);
      design.Humidified = leaving;
    }
    design.ReheatKw = LoadBetween(g, hO, design.Humidified.Enthalpy);
  } else {
    const MoistAirState m = HeatMoistureLineTo(design.Supply, SteamEpsilon(in.SteamTempC),
                                               LineEnd::HumidityRatio, c.HumidityRatio, p);
    if (c.Enthalpy > m.Enthalpy) throw EImpossibleState(kSteamMixAboveText);
    design.Heated = c.Enthalpy == m.Enthalpy ? c : m;
    design.Humidified = design.Supply;
  }
  design.HeaterKw = LoadBetween(g, design.Heated.Enthalpy, c.Enthalpy);
  design.HumidifierKgPerS = WaterBetween(g, dO, c.HumidityRatio);
  design.FreshAirKw = FreshAirLoad(in.FreshAirFraction, g, in.Outdoor, in.Room);
  return design;
}

}  // namespace nimbrel
