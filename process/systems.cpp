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
  RequireFreshAirFraction(freshAirFraction);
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

namespace {

// The state at φ_L on the line of heat-moisture ratio ε through `from`: the solver's state of
// from's own (h, d) when it is at φ_L already, where the line has no new state to find.
MoistAirState AtRelativeHumidityOnLine(const MoistAirState& from, double epsilon, double phi,
                                       double p) {
  if (std::fabs(static_cast<long double>(
                    internal::RelativeHumidityAt(from.Enthalpy, from.HumidityRatio, p)) -
                phi) <= 1e-9L) {
    return StateAt(from.Enthalpy, from.HumidityRatio, p);
  }
  return HeatMoistureLineTo(from, epsilon, LineEnd::RelativeHumidity, phi, p);
}

// The fresh air after its own coil, by the treatment: on the line of constant h or d through N,
// or at the humidity ratio that carries the room's moisture away, each to φ_L.
MoistAirState FreshAirLeaving(const FanCoilDesignInput& in, double p) {
  constexpr double kConstantD = std::numeric_limits<double>::infinity();
  const double phi = in.MachineDewPointRelativeHumidity;
  switch (in.Treatment) {
    case FreshAirTreatment::ToRoomEnthalpy:
      return AtRelativeHumidityOnLine(in.Room, 0.0, phi, p);
    case FreshAirTreatment::ToRoomHumidityRatio:
      return AtRelativeHumidityOnLine(in.Room, kConstantD, phi, p);
    case FreshAirTreatment::ToTakeRoomMoisture:
      break;
  }
  const double dL = StoreDouble(in.Room.HumidityRatio -
                                1000.0L * in.Loads.MoistureKgPerS / in.FreshAirMassKgPerS);
  if (!(dL > 0.0)) throw EImpossibleState(kFreshAirTooLittleForMoistureText);
  // Any state at d_L starts the line of constant d; the room's dry bulb keeps it in range.
  const MoistAirState start = SolveKnownCondition(DryBulbHumidityRatio, in.Room.DryBulbTemp, dL, p);
  return AtRelativeHumidityOnLine(start, kConstantD, phi, p);
}

}  // namespace

FanCoilDesign FanCoilWithFreshAir(const FanCoilDesignInput& in, double p) {
  if (!(in.Loads.HeatKw > 0.0)) throw EImpossibleState(kSummerHeatLoadText);
  RequireMoistureLoad(in.Loads);
  if (!(in.FreshAirMassKgPerS > 0.0)) throw EImpossibleState(kFreshAirMassText);
  if (in.SupplyTempDifference && !(*in.SupplyTempDifference > 0.0)) {
    throw EImpossibleState(kSupplyTempDifferenceText);
  }
  RequireDesignInputs(1.0, in.MachineDewPointRelativeHumidity, p);
  const double phiL = in.MachineDewPointRelativeHumidity;

  FanCoilDesign design;
  design.Epsilon = RoomEpsilon(in.Loads);
  design.Supply =
      in.SupplyTempDifference
          ? HeatMoistureLineAtSupplyTemp(in.Room, design.Epsilon, *in.SupplyTempDifference, p)
          : HeatMoistureLineAtRelativeHumidity(in.Room, design.Epsilon, p, phiL);
  const SupplyAirFlow flow = SupplyAirFlowForLoad(in.Room, design.Supply, in.Loads.HeatKw);
  const double g = flow.MassKgPerS;
  const double gW = in.FreshAirMassKgPerS;
  design.SupplyMassKgPerS = g;
  design.SupplyVolumeM3PerH = flow.VolumeM3PerH;
  if (!(gW < g)) throw EImpossibleState(kFanCoilFreshAirExceedsSupplyText);
  const double gF = StoreDouble(static_cast<long double>(g) - gW);
  design.FanCoilMassKgPerS = gF;

  const MoistAirState& w = in.Outdoor;
  const MoistAirState& n = in.Room;
  design.FreshAirLeaving = FreshAirLeaving(in, p);
  const MoistAirState& l = design.FreshAirLeaving;
  if (!(w.HumidityRatio >= l.HumidityRatio && w.Enthalpy > l.Enthalpy)) {
    throw EImpossibleState(kFreshAirCoilNotDehumidifyingText);
  }

  // What the fan coils must leave so that both streams together are G of O, by dry-air mass.
  const MoistAirState& o = design.Supply;
  const double hM = StoreDouble(
      (static_cast<long double>(g) * o.Enthalpy - static_cast<long double>(gW) * l.Enthalpy) / gF);
  const double dM = in.Treatment == FreshAirTreatment::ToTakeRoomMoisture
                        ? n.HumidityRatio
                        : StoreDouble((static_cast<long double>(g) * o.HumidityRatio -
                                       static_cast<long double>(gW) * l.HumidityRatio) /
                                      gF);
  if (!(dM >= 0.0) || BeyondSaturation(hM, dM, p)) {
    throw EImpossibleState(kFanCoilLeavingBeyondSaturationText);
  }
  design.FanCoilLeaving = StateAt(hM, dM, p);
  const MoistAirState& m = design.FanCoilLeaving;
  const auto above = [](double a, double b) { return static_cast<long double>(a) - b > 1e-9L; };
  if (above(m.Enthalpy, n.Enthalpy) || above(m.HumidityRatio, n.HumidityRatio) ||
      above(m.DryBulbTemp, n.DryBulbTemp)) {
    throw EImpossibleState(kFanCoilWarmerThanRoomText);
  }

  design.FreshAirCoilKw = LoadBetween(gW, w.Enthalpy, l.Enthalpy);
  design.FanCoilKw = LoadBetween(gF, n.Enthalpy, m.Enthalpy);
  design.FreshAirKw = LoadBetween(gW, w.Enthalpy, n.Enthalpy);
  design.FreshAirCondensateKgPerS = WaterBetween(gW, w.HumidityRatio, l.HumidityRatio);
  design.FanCoilCondensateKgPerS = WaterBetween(gF, n.HumidityRatio, m.HumidityRatio);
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
  const bool humidified = in.Humidification != Humidifier::None;
  // The supply state that carries the room's heat loss (and, humidified, its moisture gain) at G.
  const double hO = StoreDouble(in.Room.Enthalpy - static_cast<long double>(in.Loads.HeatKw) / g);
  const double dO = StoreDouble(in.Room.HumidityRatio - 1000.0L * in.Loads.MoistureKgPerS / g);
  // Warmer and drier than the room, O lies further from saturation than the room does.
  if (humidified && !(dO >= 0.0)) throw EImpossibleState(kWinterSupplyNegativeHumidityText);

  // Preheat at constant d, against fog in the mix and frost on the coils.
  design.Preheated = in.Outdoor;
  if (in.PreheatTempC &&
      *in.PreheatTempC - static_cast<long double>(in.Outdoor.DryBulbTemp) > 1e-9L) {
    design.Preheated = HeatMoistureLineTo(in.Outdoor, std::numeric_limits<double>::infinity(),
                                          LineEnd::DryBulb, *in.PreheatTempC, p);
  }
  design.Mix = MixByFraction(design.Preheated, in.Room, in.FreshAirFraction, p);
  const MoistAirState& c = design.Mix;
  if (c.Enthalpy > hO) throw EImpossibleState(kSupplyNeedsCoolingText);

  if (!humidified) {
    design.Supply = StateAt(hO, c.HumidityRatio, p);
    design.Heated = design.Supply;
    design.Humidified = design.Supply;
    design.RoomHumidityRatio = StoreDouble(c.HumidityRatio + 1000.0L * in.Loads.MoistureKgPerS / g);
  } else {
    design.Supply = StateAt(hO, dO, p);
    design.RoomHumidityRatio = in.Room.HumidityRatio;
    if (!(dO - static_cast<long double>(c.HumidityRatio) > 1e-9L)) {
      throw EImpossibleState(kNoHumidificationNeededText);
    }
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
  } else if (in.Humidification == Humidifier::Steam) {
    const MoistAirState m = HeatMoistureLineTo(design.Supply, SteamEpsilon(in.SteamTempC),
                                               LineEnd::HumidityRatio, c.HumidityRatio, p);
    if (c.Enthalpy > m.Enthalpy) throw EImpossibleState(kSteamMixAboveText);
    design.Heated = c.Enthalpy == m.Enthalpy ? c : m;
    design.Humidified = design.Supply;
  }
  design.HeaterKw = LoadBetween(g, design.Heated.Enthalpy, c.Enthalpy);
  if (humidified) design.HumidifierKgPerS = WaterBetween(g, dO, c.HumidityRatio);
  if (in.Humidification == Humidifier::Steam) {
    design.HumidifierHeatKw = StoreDouble(static_cast<long double>(design.HumidifierKgPerS) *
                                          SteamEpsilon(in.SteamTempC));
  }
  design.FreshAirKw = FreshAirLoad(in.FreshAirFraction, g, in.Outdoor, in.Room);
  design.PreheaterKw = FreshAirLoad(in.FreshAirFraction, g, design.Preheated, in.Outdoor);
  return design;
}

}  // namespace nimbrel
