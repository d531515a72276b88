// SPDX-License-Identifier: MIT
#include "worksheet/designs.hpp"

#include <QStringList>
#include <algorithm>
#include <exception>
#include <iterator>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "faults/fp_fault.hpp"
#include "process/process.hpp"
#include "worksheet/recipes.hpp"

namespace nimbrel {
namespace {

// Shorthands for the kind of design that the rest of this file branches on; they read only the
// origin's design enumerator.
bool IsWinter(const DesignOrigin& d) { return IsWinterDesign(d.design); }
bool IsOnceThrough(const DesignOrigin& d) {
  return d.design == SystemDesign::OnceThroughSummer || d.design == SystemDesign::OnceThroughWinter;
}
bool IsFanCoil(const DesignOrigin& d) { return d.design == SystemDesign::FanCoilWithFreshAir; }
// The designs whose summer supply state is that of 一次回风: O at Δt₀, or L at the machine dew
// point.
bool HasPrimarySupply(const DesignOrigin& d) {
  // 二次回风 is absent from this list: its summer supply is a second mix. So SupplyMassForFreshAir
  // reaches it only through the Δt₀ test.
  return d.design == SystemDesign::PrimaryReturnSummer ||
         d.design == SystemDesign::OnceThroughSummer || IsFanCoil(d);
}

// The room's loads in the library's units: W typed in kg/h, taken in kg/s.
RoomLoads Loads(const DesignOrigin& d) {
  // The typed moisture load is divided by 3600 in long double before StoreDouble, e.g. 7.2 kg/h
  // becomes 0.002 kg/s. The heat load passes through unchanged in kW.
  return {d.heatKw, StoreDouble(static_cast<long double>(d.moistureKgPerH) / 3600.0L)};
}

SummerDesignInput SummerInput(const DesignOrigin& d, const MoistAirState& outdoor,
                              const MoistAirState& room, double x) {
  // Field order must follow SummerDesignInput's aggregate order. `x` is the fresh-air fraction.
  // Δt₀ and φ_L are passed on as typed; which one applies is left to the library call.
  return {outdoor, room, Loads(d), x, d.supplyTempDifference, d.machineDewPointRelativeHumidity};
}

// The supply air's dry-air mass G that a fresh air given as a volume or a mass is measured
// against, which none of these designs makes depend on x: O is fixed by N, ε and Δt₀ or φ_L
// alone. A summer design's G is the one 一次回风 gives for that O (the same O as 二次回风's and the
// fan coils'), run with the room air as the outdoor air and x = 1, so its mix is N itself and can
// refuse nothing; whatever it does refuse, the design itself refuses too. 0 where there is none
// (a winter G that is none, 二次回风 without Δt₀).
double SupplyMassForFreshAir(const DesignOrigin& d, const MoistAirState& room, double p) {
  // A winter G is typed by the user, so it is returned as it stands, even when it is zero.
  if (IsWinter(d)) return d.supplyMassKgPerS;
  if (HasPrimarySupply(d) || d.supplyTempDifference) {
    // Runs the whole 一次回风 calculation only for its supply mass. Any exception it throws propagates
    // to the caller.
    return PrimaryReturnSummer(SummerInput(d, room, room, 1), p).SupplyMassKgPerS;
  }
  return 0;
}

// The fresh air's dry-air mass (kg/s) when it is typed as a volume of outdoor air or a mass.
double TypedFreshAirMass(const DesignOrigin& d, const MoistAirState& outdoor) {
  // !(x > 0) also rejects NaN. Each basis throws with its own message text, so the user sees which
  // field is wrong.
  if (d.freshAirBasis == FreshAirBasis::MassKgPerS) {
    if (!(d.freshAir > 0)) throw EImpossibleState(kFreshAirMassFlowText);
    return d.freshAir;
  }
  if (!(d.freshAir > 0)) throw EImpossibleState(kFreshAirVolumeText);
  // m³/h of outdoor air becomes kg/s of dry air through the outdoor specific volume, e.g. 1800
  // m³/h at v = 0.9 m³/kg gives 1800 / (3600 · 0.9) ≈ 0.556 kg/s.
  return StoreDouble(d.freshAir / (3600.0L * outdoor.SpecVolume));
}

// The fresh-air fraction x the design takes.
double FreshAirFraction(const DesignOrigin& d, const MoistAirState& outdoor,
                        const MoistAirState& room, double p) {
  // 直流式 takes only outdoor air, so any typed fresh-air value is ignored.
  if (IsOnceThrough(d)) return 1;
  // A typed fraction is taken without a range check here; the design calculation it feeds decides
  // what to do with it.
  if (d.freshAirBasis == FreshAirBasis::Fraction) return d.freshAir;
  // The typed mass is converted before G is sought, so a non-positive volume or mass throws its
  // own message before any design is run.
  const double mass = TypedFreshAirMass(d, outdoor);
  const double g = SupplyMassForFreshAir(d, room, p);
  // Without a G a fraction the design takes lets it say what is wrong.
  if (!(g > 0)) return 1;
  // For example, 0.5 kg/s of fresh air against G = 2 kg/s gives x = 0.25.
  return StoreDouble(static_cast<long double>(mass) / g);
}

// The fan coils' fresh air G_W, kg/s.
double FanCoilFreshAirMass(const DesignOrigin& d, const MoistAirState& outdoor,
                           const MoistAirState& room, double p) {
  // The fan coils need a mass rather than a fraction. A typed mass or volume is used directly. A
  // fraction is scaled by the G that 一次回风 would give, e.g. 0.3 × 2 kg/s = 0.6 kg/s.
  if (d.freshAirBasis != FreshAirBasis::Fraction) return TypedFreshAirMass(d, outdoor);
  return StoreDouble(static_cast<long double>(d.freshAir) * SupplyMassForFreshAir(d, room, p));
}

// kg/s times kJ/kg gives kW. For example, G = 2 kg/s, h_N = 50 and h_O = 42 give 16 kW. This
// should match the room's heat load when the design is consistent.
double RoomCheck(double g, const MoistAirState& room, const MoistAirState& supply) {
  return StoreDouble(g * (static_cast<long double>(room.Enthalpy) - supply.Enthalpy));
}

// For example, 0.001 kg/s becomes 3.6 kg/h.
double PerHour(double perSecond) { return StoreDouble(perSecond * 3600.0L); }

// The text is written with the program's decimal mark. The callers below swap the mark when they
// need another.
QString Fixed(double value, int decimals) {
  return QString::fromStdString(FormatFixed(value, 15, decimals));
}

}  // namespace

// The winter 一次回风 case breaks out of the switch so that it and any value outside the enumerators
// share the last return.
QString SystemDesignTitle(SystemDesign design) {
  switch (design) {
    case SystemDesign::PrimaryReturnSummer:
      return QStringLiteral("一次回风（夏季）");
    case SystemDesign::SecondaryReturnSummer:
      return QStringLiteral("二次回风（夏季）");
    case SystemDesign::FanCoilWithFreshAir:
      return QStringLiteral("风机盘管加新风（夏季）");
    case SystemDesign::OnceThroughSummer:
      return QStringLiteral("直流式（夏季）");
    case SystemDesign::OnceThroughWinter:
      return QStringLiteral("直流式（冬季）");
    case SystemDesign::PrimaryReturnWinter:
      break;
  }
  return QStringLiteral("一次回风（冬季）");
}

bool IsWinterDesign(SystemDesign design) {
  return design == SystemDesign::PrimaryReturnWinter || design == SystemDesign::OnceThroughWinter;
}

// The same pattern as SystemDesignTitle: the last enumerator and any value outside the enum fall
// through to the final return.
QString FreshAirTreatmentTitle(FreshAirTreatment treatment) {
  switch (treatment) {
    case FreshAirTreatment::ToRoomEnthalpy:
      return QStringLiteral("新风处理到室内焓值");
    case FreshAirTreatment::ToRoomHumidityRatio:
      return QStringLiteral("新风处理到室内含湿量");
    case FreshAirTreatment::ToTakeRoomMoisture:
      break;
  }
  return QStringLiteral("新风承担室内全部湿负荷");
}

namespace {

// A design's kind as its default name begins: the season first, as engineers list designs.
QString DesignKindName(SystemDesign design) {
  // Every enumerator returns inside the switch. The call after it is reached only by a value
  // outside the enum.
  switch (design) {
    case SystemDesign::PrimaryReturnSummer:
      return QStringLiteral("夏季一次回风");
    case SystemDesign::SecondaryReturnSummer:
      return QStringLiteral("夏季二次回风");
    case SystemDesign::PrimaryReturnWinter:
      return QStringLiteral("冬季一次回风");
    case SystemDesign::FanCoilWithFreshAir:
      return QStringLiteral("夏季风机盘管加新风");
    case SystemDesign::OnceThroughSummer:
      return QStringLiteral("夏季直流式");
    case SystemDesign::OnceThroughWinter:
      return QStringLiteral("冬季直流式");
  }
  return SystemDesignTitle(design);
}

// The design of each chain's first state, in list order.
std::vector<const DesignOrigin*> FirstOrigins(const std::vector<WorksheetState>& states) {
  // The pointers point into `states`' elements, so they are valid only while that vector is
  // neither resized nor destroyed.
  std::vector<const DesignOrigin*> origins;
  std::unordered_map<std::uint64_t, bool> seen;
  for (const WorksheetState& s : states) {
    const auto* origin = std::get_if<DesignOrigin>(&s.origin);
    // emplace returns true in .second only the first time a chain is seen. That keeps the origin
    // of each chain's first row in list order.
    if (origin != nullptr && seen.emplace(origin->chain, true).second) origins.push_back(origin);
  }
  return origins;
}

}  // namespace

// Each chain appears once, in the order its first state stands in the list.
std::vector<std::uint64_t> DesignChains(const std::vector<WorksheetState>& states) {
  std::vector<std::uint64_t> chains;
  for (const DesignOrigin* origin : FirstOrigins(states)) chains.push_back(origin->chain);
  return chains;
}

// Returns an empty string for a chain with no state in `states`.
QString DefaultDesignName(const std::vector<WorksheetState>& states, std::uint64_t chain) {
  int number = 0;
  const std::vector<const DesignOrigin*> origins = FirstOrigins(states);
  const auto found = std::find_if(origins.begin(), origins.end(),
                                  [chain](const DesignOrigin* o) { return o->chain == chain; });
  if (found == origins.end()) return {};
  // The number counts the designs of the same kind from the list's top down to and including this
  // one. For example, with 夏季一次回风, 冬季一次回风 and 夏季一次回风 in that order, the third is "夏季一次回风 2".
  // Removing the first would renumber it as 1.
  for (auto o = origins.begin(); o != std::next(found); ++o) {
    if ((*o)->design == (*found)->design) ++number;
  }
  return DesignKindName((*found)->design) + u' ' + QString::number(number);
}

QString DesignName(const std::vector<WorksheetState>& states, const DesignNames& names,
                   std::uint64_t chain) {
  const auto named = names.find(chain);
  // A stored name that is empty or only whitespace counts as none and falls back to the default. A
  // name that is not blank is returned untrimmed.
  if (named != names.end() && !named->second.trimmed().isEmpty()) return named->second;
  return DefaultDesignName(states, chain);
}

QString DesignPointName(DesignPoint point) {
  static const char* const kNames[] = {"W", "N", "C", "L", "O", "M", "W'", "M"};
  // The table is indexed by the enumerator's value, so its order must follow DesignPoint's
  // declaration order.
  return QString::fromLatin1(kNames[static_cast<int>(point)]);
}

DesignOutcome RunDesign(const DesignOrigin& d, const MoistAirState& outdoor,
                        const MoistAirState& room, double p) {
  // Rejects negative moisture loads and NaN before any design runs. A zero load is accepted.
  if (!(d.moistureKgPerH >= 0)) throw EImpossibleState(kDesignMoistureLoadText);
  DesignOutcome o;
  o.outdoor = outdoor;
  o.room = room;
  // Defaults for designs that have no preheater or whose room humidity is the design's own; only
  // the winter branch overwrites them.
  o.preheated = outdoor;
  o.roomHumidityRatio = room.HumidityRatio;
  // The fan-coil branch returns early and fills its own fresh-air mass and room check, bypassing
  // the shared tail. That tail would otherwise overwrite fanCoilLeaving with the supply.
  if (IsFanCoil(d)) {
    const FanCoilDesignInput in{outdoor,
                                room,
                                Loads(d),
                                FanCoilFreshAirMass(d, outdoor, room, p),
                                d.treatment,
                                d.supplyTempDifference,
                                d.machineDewPointRelativeHumidity};
    const FanCoilDesign f = FanCoilWithFreshAir(in, p);
    o.coilLeaving = f.FreshAirLeaving;
    o.supply = f.Supply;
    o.fanCoilLeaving = f.FanCoilLeaving;
    // Mix and heated have no state of their own here. They are set to the supply, so
    // DesignPointState never hands back an unset state for them.
    o.mix = f.Supply;
    o.heated = f.Supply;
    o.epsilon = f.Epsilon;
    o.supplyMassKgPerS = f.SupplyMassKgPerS;
    o.supplyVolumeM3PerH = f.SupplyVolumeM3PerH;
    o.freshAirMassKgPerS = in.FreshAirMassKgPerS;
    // The fraction is derived rather than typed here, e.g. G_W = 0.6 kg/s in G = 2 kg/s gives 0.3.
    o.freshAirFraction =
        StoreDouble(static_cast<long double>(in.FreshAirMassKgPerS) / f.SupplyMassKgPerS);
    o.fanCoilMassKgPerS = f.FanCoilMassKgPerS;
    o.freshAirCoilKw = f.FreshAirCoilKw;
    o.fanCoilKw = f.FanCoilKw;
    o.freshAirKw = f.FreshAirKw;
    o.freshAirCondensateKgPerS = f.FreshAirCondensateKgPerS;
    o.fanCoilCondensateKgPerS = f.FanCoilCondensateKgPerS;
    o.roomCheckKw = RoomCheck(o.supplyMassKgPerS, room, o.supply);
    return o;
  }
  // Computed once for the three remaining branches. It can throw for a non-positive typed fresh
  // air or when the 一次回风 run for G refuses.
  o.freshAirFraction = FreshAirFraction(d, outdoor, room, p);
  if (d.design == SystemDesign::PrimaryReturnSummer ||
      d.design == SystemDesign::OnceThroughSummer) {
    const SummerDesign s =
        PrimaryReturnSummer(SummerInput(d, outdoor, room, o.freshAirFraction), p);
    o.mix = s.Mix;
    o.coilLeaving = s.CoilLeaving;
    o.supply = s.Supply;
    // In summer nothing heats the mix, so the heated point is the mix itself. All of the supply
    // passes the coil, so the coil's mass is G.
    o.heated = s.Mix;
    o.epsilon = s.Epsilon;
    o.supplyMassKgPerS = s.SupplyMassKgPerS;
    o.supplyVolumeM3PerH = s.SupplyVolumeM3PerH;
    o.coilMassKgPerS = s.SupplyMassKgPerS;
    o.coilKw = s.CoilKw;
    o.reheatKw = s.ReheatKw;
    o.freshAirKw = s.FreshAirKw;
    o.condensateKgPerS = s.CondensateKgPerS;
    // Reheat exists only when Δt₀ is given. Without it, the supply is the coil's leaving air at
    // φ_L (see DesignSupplyPoint).
    o.hasReheat = d.supplyTempDifference.has_value();
  } else if (d.design == SystemDesign::SecondaryReturnSummer) {
    const SecondaryReturnDesign s =
        SecondaryReturnSummer(SummerInput(d, outdoor, room, o.freshAirFraction), p);
    o.mix = s.Mix;
    o.coilLeaving = s.CoilLeaving;
    o.supply = s.Supply;
    o.heated = s.Mix;
    o.epsilon = s.Epsilon;
    o.supplyMassKgPerS = s.SupplyMassKgPerS;
    o.supplyVolumeM3PerH = s.SupplyVolumeM3PerH;
    // 二次回风 splits G between the coil and the second return, so the coil carries its own mass. This
    // branch sets no reheat.
    o.coilMassKgPerS = s.CoilMassKgPerS;
    o.secondReturnMassKgPerS = s.SecondReturnMassKgPerS;
    o.coilKw = s.CoilKw;
    o.freshAirKw = s.FreshAirKw;
    o.condensateKgPerS = s.CondensateKgPerS;
  } else {
    // The aggregate's field order must follow WinterDesignInput. G is passed as typed, with the
    // fraction computed above.
    WinterDesignInput in{outdoor,
                         room,
                         Loads(d),
                         d.supplyMassKgPerS,
                         o.freshAirFraction,
                         d.humidifier,
                         d.machineDewPointRelativeHumidity,
                         d.steamTempC,
                         d.preheatTempC};
    const WinterDesign w = PrimaryReturnWinter(in, p);
    o.preheated = w.Preheated;
    o.mix = w.Mix;
    o.heated = w.Heated;
    o.coilLeaving = w.Humidified;
    o.supply = w.Supply;
    o.epsilon = w.Epsilon;
    o.supplyMassKgPerS = d.supplyMassKgPerS;
    // Volume is taken at the supply state, e.g. 2 kg/s × 0.85 m³/kg × 3600 = 6120 m³/h.
    o.supplyVolumeM3PerH =
        StoreDouble(d.supplyMassKgPerS * static_cast<long double>(w.Supply.SpecVolume) * 3600.0L);
    o.reheatKw = w.ReheatKw;
    o.heaterKw = w.HeaterKw;
    o.humidifierKgPerS = w.HumidifierKgPerS;
    o.freshAirKw = w.FreshAirKw;
    o.preheaterKw = w.PreheaterKw;
    o.humidifierHeatKw = w.HumidifierHeatKw;
    o.roomHumidityRatio = w.RoomHumidityRatio;
    // The preheater counts as present only when the preheated state differs bitwise from the
    // outdoor air. Any change, however small, adds it to the chain.
    o.hasPreheater = !SameBits(w.Preheated, outdoor);
    // Heating only heats C straight to O: the heater is there, but no state M before a humidifier.
    o.hasHeater = d.humidifier != Humidifier::None && w.Heated.Enthalpy != w.Mix.Enthalpy;
    // Water spray is followed by a reheat from the sprayed air L to O. Steam humidifies straight
    // to the supply.
    o.hasReheat = d.humidifier == Humidifier::WaterSpray;
  }
  // For example, x = 0.25 of G = 2 kg/s is 0.5 kg/s of fresh air.
  o.freshAirMassKgPerS =
      StoreDouble(static_cast<long double>(o.freshAirFraction) * o.supplyMassKgPerS);
  // Outside the fan-coil design there is no separate fan-coil state, so it mirrors the supply.
  o.fanCoilLeaving = o.supply;
  o.roomCheckKw = RoomCheck(o.supplyMassKgPerS, room, o.supply);
  return o;
}

std::vector<Worksheet::NewState> NewDesignStates(DesignOrigin origin, const WorksheetState& outdoor,
                                                 const WorksheetState& room, std::uint64_t chain) {
  // W and N must be two different states at the same pressure. Otherwise the design cannot be laid
  // out from them.
  if (outdoor.id == room.id) throw EImpossibleState(kDesignSameStateText);
  if (outdoor.pressurePa != room.pressurePa) throw EImpossibleState(kMixPressureMismatchText);
  origin.outdoor = outdoor.id;
  origin.room = room.id;
  // The copy of `origin` receives W's and N's ids and the chain. DesignRows later finds W and N by
  // these ids and the chain's own states by chain and role.
  origin.chain = chain;
  const DesignOutcome outcome = RunDesign(origin, outdoor.state, room.state, outdoor.pressurePa);
  std::vector<Worksheet::NewState> states;
  // W and N are not recreated: only the chain's points become new states. Each new state carries
  // the same origin with its own role, named by its point and at W's pressure.
  for (const DesignPoint point : DesignChain(origin, outcome)) {
    origin.role = point;
    states.push_back(
        {DesignPointState(outcome, point), outdoor.pressurePa, origin, DesignPointName(point)});
  }
  return states;
}

// Returns a reference into `outcome`, so it must not outlive it. Heated, and any value outside the
// enum, reach the last return.
const MoistAirState& DesignPointState(const DesignOutcome& outcome, DesignPoint point) {
  switch (point) {
    case DesignPoint::Outdoor:
      return outcome.outdoor;
    case DesignPoint::Room:
      return outcome.room;
    case DesignPoint::Mix:
      return outcome.mix;
    case DesignPoint::CoilLeaving:
      return outcome.coilLeaving;
    case DesignPoint::Supply:
      return outcome.supply;
    case DesignPoint::Preheated:
      return outcome.preheated;
    case DesignPoint::FanCoilLeaving:
      return outcome.fanCoilLeaving;
    case DesignPoint::Heated:
      break;
  }
  return outcome.heated;
}

std::vector<DesignPoint> DesignChain(const DesignOrigin& d, const DesignOutcome& o) {
  using P = DesignPoint;
  std::vector<P> chain;
  // The fan-coil chain is fixed: treated fresh air L, fan-coil air, then their mix O.
  if (IsFanCoil(d)) return {P::CoilLeaving, P::FanCoilLeaving, P::Supply};
  // Winter order follows the air: preheat, mix, heat, spray, supply. For example, a 一次回风 with
  // steam and a heater and no preheater gives Mix, Heated, Supply.
  if (IsWinter(d)) {
    if (o.hasPreheater) chain.push_back(P::Preheated);
    if (!IsOnceThrough(d)) chain.push_back(P::Mix);
    if (o.hasHeater) chain.push_back(P::Heated);
    if (d.humidifier == Humidifier::WaterSpray) chain.push_back(P::CoilLeaving);
    chain.push_back(P::Supply);
    return chain;
  }
  if (!IsOnceThrough(d)) chain.push_back(P::Mix);
  chain.push_back(P::CoilLeaving);
  // A dew-point design supplies L itself, so its chain ends at the coil. For example, a 直流式 summer
  // without Δt₀ has only CoilLeaving.
  if (DesignSupplyPoint(d) == P::Supply) chain.push_back(P::Supply);
  return chain;
}

DesignPoint DesignSupplyPoint(const DesignOrigin& d) {
  // Only 一次回风 and 直流式 in summer without Δt₀ supply at the machine dew point. Every other design,
  // winter included, supplies at O.
  const bool atDewPoint =
      !d.supplyTempDifference && (d.design == SystemDesign::PrimaryReturnSummer ||
                                  d.design == SystemDesign::OnceThroughSummer);
  return atDewPoint ? DesignPoint::CoilLeaving : DesignPoint::Supply;
}

// Names the points whose air goes into `point` and how: two mix parents or one process. A named
// source may be absent from the list, so DesignLines and DesignProcesses walk back from it with
// DesignPointBefore.
std::vector<DesignStep> DesignStepsInto(const DesignOrigin& d, DesignPoint point) {
  using P = DesignPoint;
  constexpr ChartLinkKind kMix = ChartLinkKind::MixParent;
  constexpr ChartLinkKind kStep = ChartLinkKind::Process;
  switch (point) {
    case P::Preheated:
      return {{P::Outdoor, kStep}};
    case P::Mix:
      // The mix is named from Preheated even without a preheater. The walk back then reaches
      // Outdoor.
      return {{P::Preheated, kMix}, {P::Room, kMix}};
    case P::Heated:
      return {{P::Mix, kStep}};
    case P::FanCoilLeaving:
      return {{P::Room, kStep}};
    case P::CoilLeaving:
      if (IsFanCoil(d)) return {{P::Outdoor, kStep}};
      // In winter the coil point is the sprayed air after the heater; in summer it is the coil's
      // leaving air after the mix.
      return {{IsWinter(d) ? P::Heated : P::Mix, kStep}};
    case P::Supply:
      // 二次回风: the coil's air mixed with the second return air; the fan coils: the treated
      // fresh air with the fan coils' air.
      if (d.design == SystemDesign::SecondaryReturnSummer) {
        return {{P::CoilLeaving, kMix}, {P::Room, kMix}};
      }
      if (IsFanCoil(d)) return {{P::CoilLeaving, kMix}, {P::FanCoilLeaving, kMix}};
      // Without a water spray the winter supply follows the heated air directly (steam or nothing
      // in between).
      if (IsWinter(d) && d.humidifier != Humidifier::WaterSpray) return {{P::Heated, kStep}};
      return {{P::CoilLeaving, kStep}};
    case P::Outdoor:
    case P::Room:
      break;
  }
  // W and N are inputs; nothing flows into them.
  return {};
}

// The point upstream of `point` in the same stream, used to step over points that are absent. For
// example, Mix leads to Preheated and then Outdoor. The fan-coil and 二次回风 coil points, Supply,
// FanCoilLeaving and W and N have none.
std::optional<DesignPoint> DesignPointBefore(const DesignOrigin& d, DesignPoint point) {
  using P = DesignPoint;
  switch (point) {
    case P::Preheated:
      return P::Outdoor;
    case P::Mix:
      return P::Preheated;
    case P::Heated:
      return P::Mix;
    case P::CoilLeaving:
      // These coils take their air from W (fan coils) or from a mix that is always present, so
      // there is nothing to step back to.
      if (IsFanCoil(d) || d.design == SystemDesign::SecondaryReturnSummer) break;
      return IsWinter(d) ? P::Heated : P::Mix;
    default:
      break;
  }
  return std::nullopt;
}

std::vector<DesignLine> DesignLines(const DesignOrigin& d,
                                    const std::vector<DesignPoint>& present) {
  // `present` lists the points that have a state. W and N count only if the caller includes them.
  const auto has = [&present](DesignPoint p) {
    return std::find(present.begin(), present.end(), p) != present.end();
  };
  std::vector<DesignLine> lines;
  for (const DesignPoint to : present) {
    for (const DesignStep& step : DesignStepsInto(d, to)) {
      std::optional<DesignPoint> from = step.from;
      while (from && !has(*from)) from = DesignPointBefore(d, *from);
      if (from) lines.push_back({*from, to, step.kind});
    }
  }
  // The ε line from the supply to the room is drawn only when both ends are present.
  if (has(DesignSupplyPoint(d)) && has(DesignPoint::Room)) {
    lines.push_back({DesignSupplyPoint(d), DesignPoint::Room, ChartLinkKind::EpsilonLine});
  }
  return lines;
}

namespace {
// A chain's point as one key: chains are ids, far below 2⁶⁰, and the points fewer than 8.
std::uint64_t ChainPointKey(std::uint64_t chain, DesignPoint point) {
  // For example, chain 5 with a point whose value is 2 gives 5 · 8 + 2 = 42.
  return chain << 3 | static_cast<std::uint64_t>(point);
}
}  // namespace

DesignRows::DesignRows(const std::vector<WorksheetState>& states) {
  byId_.reserve(states.size());
  for (std::size_t i = 0; i < states.size(); ++i) {
    const int row = static_cast<int>(i);
    // emplace keeps the first row for a repeated id. The same holds for a repeated chain and role
    // below.
    byId_.emplace(states[i].id, row);
    if (const auto* d = std::get_if<DesignOrigin>(&states[i].origin)) {
      byChainPoint_.emplace(ChainPointKey(d->chain, d->role), row);
    }
  }
}

int DesignRows::Row(const DesignOrigin& origin, DesignPoint point) const {
  const auto find = [](const std::unordered_map<std::uint64_t, int>& map, std::uint64_t key) {
    const auto found = map.find(key);
    return found == map.end() ? -1 : found->second;
  };
  if (point == DesignPoint::Outdoor) return find(byId_, origin.outdoor);
  // W and N are found by the state ids stored in the origin. They belong to the list as ordinary
  // states, not to the chain.
  if (point == DesignPoint::Room) return find(byId_, origin.room);
  // Any other point is the chain's own state, found by chain and role. The result is -1 when it is
  // not in the list.
  return find(byChainPoint_, ChainPointKey(origin.chain, point));
}

int DesignRows::StreamRow(const DesignOrigin& origin, DesignPoint point) const {
  std::optional<DesignPoint> at = point;
  int row = -1;
  while (at && (row = Row(origin, *at)) < 0) at = DesignPointBefore(origin, *at);
  return row;
}

// Rows come in list order, with only states whose origin is a design of this chain.
std::vector<int> DesignChainRows(const std::vector<WorksheetState>& states, std::uint64_t chain) {
  std::vector<int> rows;
  for (std::size_t i = 0; i < states.size(); ++i) {
    const auto* d = std::get_if<DesignOrigin>(&states[i].origin);
    if (d != nullptr && d->chain == chain) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

std::vector<DesignProcess> DesignProcesses(const DesignOrigin& d, const DesignOutcome& o) {
  using P = DesignPoint;
  // Loads are written as text here, with three decimals for kW and two for kg/h after converting
  // from kg/s.
  const auto kw = [](double v) { return Fixed(v, 3) + QStringLiteral(" kW"); };
  const auto kgPerH = [](double v) { return Fixed(PerHour(v), 2) + QStringLiteral(" kg/h"); };
  const bool secondary = d.design == SystemDesign::SecondaryReturnSummer;
  // A process starts where the air is: at the point itself, or where it was before the part
  // that is missing (no first heater: the mix; 直流式: the outdoor air).
  const std::vector<P> chain = DesignChain(d, o);
  // Unlike DesignLines, W and N are always treated as present here. Only the chain's own points
  // are checked.
  const auto present = [&chain](P point) {
    return point == P::Outdoor || point == P::Room ||
           std::find(chain.begin(), chain.end(), point) != chain.end();
  };
  const auto at = [&](P point) {
    std::optional<P> p = point;
    while (p && !present(*p)) p = DesignPointBefore(d, *p);
    // An empty walk falls back to W, e.g. a 直流式 winter design without a preheater heats from the
    // outdoor air.
    return p.value_or(P::Outdoor);
  };
  struct Step {
    const char* name;
    P from;
    P to;
    QString load;
  };
  std::vector<Step> steps;
  // The preheater, when there is one, is always the first process.
  if (o.hasPreheater) steps.push_back({"新风预热", P::Outdoor, P::Preheated, kw(o.preheaterKw)});
  if (IsFanCoil(d)) {
    steps.push_back({"新风冷却除湿", P::Outdoor, P::CoilLeaving, kw(o.freshAirCoilKw)});
    steps.push_back({"风机盘管冷却", P::Room, P::FanCoilLeaving, kw(o.fanCoilKw)});
    // A mix has no load of its own; its row carries an empty load text.
    steps.push_back({"新风与风机盘管送风混合", P::CoilLeaving, P::Supply, {}});
  } else {
    if (!IsOnceThrough(d)) {
      steps.push_back(
          {secondary ? "一次回风混合" : "新风与回风混合", P::Room, P::Mix, kw(o.freshAirKw)});
    }
    if (IsWinter(d)) {
      if (d.humidifier == Humidifier::None) {
        // Without a humidifier the heater takes the air all the way to the supply, so no Heated
        // point is involved.
        steps.push_back({"加热", at(P::Mix), P::Supply, kw(o.heaterKw)});
      } else if (o.hasHeater) {
        // With a humidifier, the heater appears only when it changed the mix's enthalpy
        // (hasHeater).
        steps.push_back({"一次加热", at(P::Mix), P::Heated, kw(o.heaterKw)});
      }
      if (d.humidifier == Humidifier::Steam) {
        // at(Heated) starts the humidifier where the air is when there is no heater: the mix, or W
        // for 直流式.
        steps.push_back({"蒸汽加湿", at(P::Heated), P::Supply, kgPerH(o.humidifierKgPerS)});
      } else if (d.humidifier == Humidifier::WaterSpray) {
        steps.push_back({"喷水加湿", at(P::Heated), P::CoilLeaving, kgPerH(o.humidifierKgPerS)});
        steps.push_back({"再热", P::CoilLeaving, P::Supply, kw(o.reheatKw)});
      }
    } else {
      // at(Mix) starts 直流式's coil at W.
      steps.push_back({"冷却除湿", at(P::Mix), P::CoilLeaving, kw(o.coilKw)});
      if (secondary) {
        steps.push_back({"二次回风混合", P::CoilLeaving, P::Supply, {}});
      } else if (o.hasReheat) {
        steps.push_back({"再热", P::CoilLeaving, P::Supply, kw(o.reheatKw)});
      }
    }
  }
  // Every design ends with the supply entering the room, carrying the room's heat load.
  steps.push_back({"送入室内", DesignSupplyPoint(d), P::Room, kw(d.heatKw)});

  std::vector<DesignProcess> processes;
  for (const Step& s : steps) {
    const MoistAirState& from = DesignPointState(o, s.from);
    const MoistAirState& to = DesignPointState(o, s.to);
    // Δh is h_to − h_from, so a heating step is positive and a cooling step negative.
    DesignProcess p{QString::fromUtf8(s.name),
                    s.from,
                    s.to,
                    StoreDouble(static_cast<long double>(to.Enthalpy) - from.Enthalpy),
                    std::nullopt,
                    s.load};
    // Two points with the same h and d (a reheat of nothing at φ_L) make no line and no ε.
    try {
      // Any exception from the ε calculation leaves ε empty instead of dropping the process.
      p.epsilon = HeatMoistureRatio(from, to);
    } catch (const std::exception&) {
      p.epsilon.reset();
    }
    processes.push_back(std::move(p));
  }
  return processes;
}

std::vector<DesignLoadRow> DesignLoadRows(const DesignOrigin& d, const DesignOutcome& o) {
  const bool winter = IsWinter(d);
  const bool secondary = d.design == SystemDesign::SecondaryReturnSummer;
  // An empty value is written as "—". The row is kept so that every design of one kind lists the
  // same items in the same order.
  const auto when = [](bool has, double v) {
    return has ? std::optional<double>(v) : std::nullopt;
  };
  const auto volume = [](double massKgPerS, const MoistAirState& at) {
    return StoreDouble(massKgPerS * static_cast<long double>(at.SpecVolume) * 3600.0L);
  };
  const QString kgPerS = QStringLiteral("kg/s");
  const QString m3PerH = QStringLiteral("m³/h");
  const QString kW = QStringLiteral("kW");
  const QString kgPerH = QStringLiteral("kg/h");
  std::vector<DesignLoadRow> rows;
  rows.push_back({QStringLiteral("送风量 G"), o.supplyMassKgPerS, 4, kgPerS});
  rows.push_back({QStringLiteral("送风量"), o.supplyVolumeM3PerH, 1, m3PerH});
  // The fan-coil table is complete on its own and returns before the shared rows.
  if (IsFanCoil(d)) {
    rows.push_back({QStringLiteral("新风量 G_W"), o.freshAirMassKgPerS, 4, kgPerS});
    // Volumes use each stream's own specific volume: the fresh air at W, the fan-coil air at its
    // leaving state.
    rows.push_back({QStringLiteral("新风量"), volume(o.freshAirMassKgPerS, o.outdoor), 1, m3PerH});
    rows.push_back({QStringLiteral("风机盘管风量 G_F"), o.fanCoilMassKgPerS, 4, kgPerS});
    rows.push_back(
        {QStringLiteral("风机盘管风量"), volume(o.fanCoilMassKgPerS, o.fanCoilLeaving), 1, m3PerH});
    rows.push_back({QStringLiteral("新风表冷器冷量"), o.freshAirCoilKw, 3, kW});
    rows.push_back(
        {QStringLiteral("新风冷凝水量"), PerHour(o.freshAirCondensateKgPerS), 2, kgPerH});
    rows.push_back({QStringLiteral("风机盘管冷量"), o.fanCoilKw, 3, kW});
    rows.push_back(
        {QStringLiteral("风机盘管冷凝水量"), PerHour(o.fanCoilCondensateKgPerS), 2, kgPerH});
    rows.push_back({QStringLiteral("新风负荷"), o.freshAirKw, 3, kW});
    rows.push_back({QStringLiteral("室内负荷 Q"), d.heatKw, 3, kW});
    rows.push_back({QStringLiteral("校核 G·(h_N − h_O)"), o.roomCheckKw, 3, kW});
    rows.push_back({QStringLiteral("冷量合计（新风表冷器＋风机盘管）"),
                    StoreDouble(static_cast<long double>(o.freshAirCoilKw) + o.fanCoilKw), 3, kW});
    rows.push_back({QStringLiteral("校核 Q＋新风负荷"),
                    StoreDouble(static_cast<long double>(d.heatKw) + o.freshAirKw), 3, kW});
    return rows;
  }
  // Only 二次回风 splits its air, so only it lists the coil's and the second return's masses.
  if (secondary) {
    rows.push_back({QStringLiteral("表冷器风量 G_L"), o.coilMassKgPerS, 4, kgPerS});
    rows.push_back({QStringLiteral("二次回风量"), o.secondReturnMassKgPerS, 4, kgPerS});
  }
  const bool steam = winter && d.humidifier == Humidifier::Steam;
  rows.push_back({QStringLiteral("表冷器冷量"), when(!winter, o.coilKw), 3, kW});
  rows.push_back({QStringLiteral("再热量"), when(o.hasReheat, o.reheatKw), 3, kW});
  rows.push_back({QStringLiteral("新风预热量"), when(o.hasPreheater, o.preheaterKw), 3, kW});
  // Without a humidifier the heater still heats (straight to the supply), so its row is filled
  // then too.
  const bool heats = winter && (o.hasHeater || d.humidifier == Humidifier::None);
  rows.push_back({QStringLiteral("一次加热量"), when(heats, o.heaterKw), 3, kW});
  rows.push_back({QStringLiteral("加湿量"),
                  when(winter && d.humidifier != Humidifier::None, PerHour(o.humidifierKgPerS)), 2,
                  kgPerH});
  rows.push_back({QStringLiteral("蒸汽加湿热量"), when(steam, o.humidifierHeatKw), 3, kW});
  rows.push_back({QStringLiteral("新风负荷"), o.freshAirKw, 3, kW});
  rows.push_back(
      {QStringLiteral("冷凝水量"), when(!winter, PerHour(o.condensateKgPerS)), 2, kgPerH});
  rows.push_back({QStringLiteral("室内负荷 Q"), d.heatKw, 3, kW});
  rows.push_back({QStringLiteral("校核 G·(h_N − h_O)"), o.roomCheckKw, 3, kW});
  if (winter) {
    // The design's d_N next to the one the winter calculation says the room reaches, so the two
    // can be compared.
    rows.push_back(
        {QStringLiteral("设计室内含湿量 d_N"), o.room.HumidityRatio, 2, QStringLiteral("g/kg")});
    rows.push_back(
        {QStringLiteral("室内达到的含湿量"), o.roomHumidityRatio, 2, QStringLiteral("g/kg")});
    // What the heaters and the humidifier add is what the supply holds over the outdoor and
    // room air it is made of.
    const long double g = o.supplyMassKgPerS, x = o.freshAirFraction;
    rows.push_back({QStringLiteral("加热合计（预热＋加热＋再热＋蒸汽）"),
                    StoreDouble(static_cast<long double>(o.preheaterKw) + o.heaterKw + o.reheatKw +
                                o.humidifierHeatKw),
                    3, kW});
    rows.push_back({QStringLiteral("校核 G·h_O − (x·G·h_W + (1 − x)·G·h_N)"),
                    StoreDouble(g * o.supply.Enthalpy -
                                (x * g * o.outdoor.Enthalpy + (1.0L - x) * g * o.room.Enthalpy)),
                    3, kW});
  }
  return rows;
}

QString DesignLoadText(const DesignLoadRow& row, char decimalMark) {
  // An absent value prints "—" and is never given a decimal mark.
  if (!row.value) return QStringLiteral("—");
  QString text = Fixed(*row.value, row.decimals);
  // FormatFixed writes the program's mark and no grouping, so the mark is the one to swap.
  text.replace(QChar::fromLatin1(DecimalMark()), QChar::fromLatin1(decimalMark));
  return text;
}

// Starts with its own header line. Numbers use the program's decimal mark, and every line ends in
// "\n".
QString DesignLoadsTsv(const std::vector<DesignLoadRow>& rows) {
  QString text = QStringLiteral("项目\t数值\t单位\n");
  for (const DesignLoadRow& row : rows) {
    text += row.item + u'\t' + DesignLoadText(row, DecimalMark()) + u'\t' + row.unit + u'\n';
  }
  return text;
}

QByteArray DesignLoadsCsv(const std::vector<DesignLoadRow>& rows) {
  // A cell containing a comma or a quote is put in quotes, with its quotes doubled. Any other cell
  // is written as it stands.
  const auto field = [](const QString& text) {
    QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"')) return utf8;
    utf8.replace("\"", "\"\"");
    return '"' + utf8 + '"';
  };
  // The UTF-8 byte-order mark lets a spreadsheet read the Chinese. Rows end in CR LF, and numbers
  // are always written with ".".
  QByteArray out("\xEF\xBB\xBF");
  out += "项目,数值,单位\r\n";
  for (const DesignLoadRow& row : rows) {
    out += field(row.item) + ',' + field(DesignLoadText(row, '.')) + ',' + field(row.unit) + "\r\n";
  }
  return out;
}

}  // namespace nimbrel
