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

bool IsWinter(const DesignOrigin& d) { return d.design == SystemDesign::PrimaryReturnWinter; }

// The room's loads in the library's units: W typed in kg/h, taken in kg/s.
RoomLoads Loads(const DesignOrigin& d) {
  return {d.heatKw, StoreDouble(static_cast<long double>(d.moistureKgPerH) / 3600.0L)};
}

SummerDesignInput SummerInput(const DesignOrigin& d, const MoistAirState& outdoor,
                              const MoistAirState& room, double x) {
  return {outdoor, room, Loads(d), x, d.supplyTempDifference, d.machineDewPointRelativeHumidity};
}

// The fresh-air fraction x the design takes. A volume is of outdoor air, at its specific volume,
// against the supply air's dry-air mass G, which none of these designs makes depend on x: O is
// fixed by N, ε and Δt₀ or φ_L alone. A summer design's G is the one 一次回风 gives for that O (the
// same O as 二次回风's), run with the room air as the outdoor air and x = 1, so its mix is N itself
// and can refuse nothing; whatever it does refuse, the design itself refuses too.
double FreshAirFraction(const DesignOrigin& d, const MoistAirState& outdoor,
                        const MoistAirState& room, double p) {
  if (d.freshAirBasis == FreshAirBasis::Fraction) return d.freshAir;
  if (!(d.freshAir > 0)) throw EImpossibleState(kFreshAirVolumeText);
  double g = 0;
  if (IsWinter(d)) {
    g = d.supplyMassKgPerS;
  } else if (d.design == SystemDesign::PrimaryReturnSummer || d.supplyTempDifference) {
    g = PrimaryReturnSummer(SummerInput(d, room, room, 1), p).SupplyMassKgPerS;
  }
  // Without a G (a winter G that is none, 二次回风 without Δt₀) a fraction the design takes lets it
  // say what is wrong.
  if (!(g > 0)) return 1;
  return StoreDouble(d.freshAir / (3600.0L * outdoor.SpecVolume * g));
}

double RoomCheck(double g, const MoistAirState& room, const MoistAirState& supply) {
  return StoreDouble(g * (static_cast<long double>(room.Enthalpy) - supply.Enthalpy));
}

double PerHour(double perSecond) { return StoreDouble(perSecond * 3600.0L); }

QString Fixed(double value, int decimals) {
  return QString::fromStdString(FormatFixed(value, 15, decimals));
}

}  // namespace

QString SystemDesignTitle(SystemDesign design) {
  switch (design) {
    case SystemDesign::PrimaryReturnSummer:
      return QStringLiteral("一次回风（夏季）");
    case SystemDesign::SecondaryReturnSummer:
      return QStringLiteral("二次回风（夏季）");
    case SystemDesign::PrimaryReturnWinter:
      break;
  }
  return QStringLiteral("一次回风（冬季）");
}

namespace {

// A design's kind as its default name begins: the season first, as engineers list designs.
QString DesignKindName(SystemDesign design) {
  switch (design) {
    case SystemDesign::PrimaryReturnSummer:
      return QStringLiteral("夏季一次回风");
    case SystemDesign::SecondaryReturnSummer:
      return QStringLiteral("夏季二次回风");
    case SystemDesign::PrimaryReturnWinter:
      return QStringLiteral("冬季一次回风");
  }
  return SystemDesignTitle(design);
}

// The design of each chain's first state, in list order.
std::vector<const DesignOrigin*> FirstOrigins(const std::vector<WorksheetState>& states) {
  std::vector<const DesignOrigin*> origins;
  std::unordered_map<std::uint64_t, bool> seen;
  for (const WorksheetState& s : states) {
    const auto* origin = std::get_if<DesignOrigin>(&s.origin);
    if (origin != nullptr && seen.emplace(origin->chain, true).second) origins.push_back(origin);
  }
  return origins;
}

}  // namespace

std::vector<std::uint64_t> DesignChains(const std::vector<WorksheetState>& states) {
  std::vector<std::uint64_t> chains;
  for (const DesignOrigin* origin : FirstOrigins(states)) chains.push_back(origin->chain);
  return chains;
}

QString DefaultDesignName(const std::vector<WorksheetState>& states, std::uint64_t chain) {
  int number = 0;
  const std::vector<const DesignOrigin*> origins = FirstOrigins(states);
  const auto found = std::find_if(origins.begin(), origins.end(),
                                  [chain](const DesignOrigin* o) { return o->chain == chain; });
  if (found == origins.end()) return {};
  for (auto o = origins.begin(); o != std::next(found); ++o) {
    if ((*o)->design == (*found)->design) ++number;
  }
  return DesignKindName((*found)->design) + u' ' + QString::number(number);
}

QString DesignName(const std::vector<WorksheetState>& states, const DesignNames& names,
                   std::uint64_t chain) {
  const auto named = names.find(chain);
  if (named != names.end() && !named->second.trimmed().isEmpty()) return named->second;
  return DefaultDesignName(states, chain);
}

QString DesignPointName(DesignPoint point) {
  static const char* const kNames[] = {"W", "N", "C", "L", "O", "M"};
  return QString::fromLatin1(kNames[static_cast<int>(point)]);
}

DesignOutcome RunDesign(const DesignOrigin& d, const MoistAirState& outdoor,
                        const MoistAirState& room, double p) {
  DesignOutcome o;
  o.outdoor = outdoor;
  o.room = room;
  o.freshAirFraction = FreshAirFraction(d, outdoor, room, p);
  if (d.design == SystemDesign::PrimaryReturnSummer) {
    const SummerDesign s =
        PrimaryReturnSummer(SummerInput(d, outdoor, room, o.freshAirFraction), p);
    o.mix = s.Mix;
    o.coilLeaving = s.CoilLeaving;
    o.supply = s.Supply;
    o.heated = s.Mix;
    o.epsilon = s.Epsilon;
    o.supplyMassKgPerS = s.SupplyMassKgPerS;
    o.supplyVolumeM3PerH = s.SupplyVolumeM3PerH;
    o.coilMassKgPerS = s.SupplyMassKgPerS;
    o.coilKw = s.CoilKw;
    o.reheatKw = s.ReheatKw;
    o.freshAirKw = s.FreshAirKw;
    o.condensateKgPerS = s.CondensateKgPerS;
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
    o.coilMassKgPerS = s.CoilMassKgPerS;
    o.secondReturnMassKgPerS = s.SecondReturnMassKgPerS;
    o.coilKw = s.CoilKw;
    o.freshAirKw = s.FreshAirKw;
    o.condensateKgPerS = s.CondensateKgPerS;
  } else {
    WinterDesignInput in{outdoor,
                         room,
                         Loads(d),
                         d.supplyMassKgPerS,
                         o.freshAirFraction,
                         d.humidifier,
                         d.machineDewPointRelativeHumidity,
                         d.steamTempC};
    const WinterDesign w = PrimaryReturnWinter(in, p);
    o.mix = w.Mix;
    o.heated = w.Heated;
    o.coilLeaving = w.Humidified;
    o.supply = w.Supply;
    o.epsilon = w.Epsilon;
    o.supplyMassKgPerS = d.supplyMassKgPerS;
    o.supplyVolumeM3PerH =
        StoreDouble(d.supplyMassKgPerS * static_cast<long double>(w.Supply.SpecVolume) * 3600.0L);
    o.reheatKw = w.ReheatKw;
    o.heaterKw = w.HeaterKw;
    o.humidifierKgPerS = w.HumidifierKgPerS;
    o.freshAirKw = w.FreshAirKw;
  }
  o.roomCheckKw = RoomCheck(o.supplyMassKgPerS, room, o.supply);
  return o;
}

std::vector<Worksheet::NewState> NewDesignStates(DesignOrigin origin, const WorksheetState& outdoor,
                                                 const WorksheetState& room, std::uint64_t chain) {
  if (outdoor.id == room.id) throw EImpossibleState(kDesignSameStateText);
  if (outdoor.pressurePa != room.pressurePa) throw EImpossibleState(kMixPressureMismatchText);
  origin.outdoor = outdoor.id;
  origin.room = room.id;
  origin.chain = chain;
  const DesignOutcome outcome = RunDesign(origin, outdoor.state, room.state, outdoor.pressurePa);
  std::vector<Worksheet::NewState> states;
  for (const DesignPoint point : DesignChain(origin)) {
    origin.role = point;
    states.push_back(
        {DesignPointState(outcome, point), outdoor.pressurePa, origin, DesignPointName(point)});
  }
  return states;
}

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
    case DesignPoint::Heated:
      break;
  }
  return outcome.heated;
}

std::vector<DesignPoint> DesignChain(const DesignOrigin& d) {
  using P = DesignPoint;
  if (IsWinter(d)) {
    if (d.humidifier == Humidifier::Steam) return {P::Mix, P::Heated, P::Supply};
    return {P::Mix, P::Heated, P::CoilLeaving, P::Supply};
  }
  if (d.design == SystemDesign::PrimaryReturnSummer && !d.supplyTempDifference) {
    return {P::Mix, P::CoilLeaving};
  }
  return {P::Mix, P::CoilLeaving, P::Supply};
}

DesignPoint DesignSupplyPoint(const DesignOrigin& d) {
  const std::vector<DesignPoint> chain = DesignChain(d);
  return chain.back();
}

std::vector<DesignStep> DesignStepsInto(const DesignOrigin& d, DesignPoint point) {
  using P = DesignPoint;
  constexpr ChartLinkKind kMix = ChartLinkKind::MixParent;
  constexpr ChartLinkKind kStep = ChartLinkKind::Process;
  switch (point) {
    case P::Mix:
      return {{P::Outdoor, kMix}, {P::Room, kMix}};
    case P::Heated:
      return {{P::Mix, kStep}};
    case P::CoilLeaving:
      return {{IsWinter(d) ? P::Heated : P::Mix, kStep}};
    case P::Supply:
      // 二次回风: the coil's air mixed with the second return air.
      if (d.design == SystemDesign::SecondaryReturnSummer) {
        return {{P::CoilLeaving, kMix}, {P::Room, kMix}};
      }
      if (IsWinter(d) && d.humidifier == Humidifier::Steam) return {{P::Heated, kStep}};
      return {{P::CoilLeaving, kStep}};
    case P::Outdoor:
    case P::Room:
      break;
  }
  return {};
}

namespace {
// A chain's point as one key: chains are ids, far below 2⁶⁰, and the points fewer than 8.
std::uint64_t ChainPointKey(std::uint64_t chain, DesignPoint point) {
  return chain << 3 | static_cast<std::uint64_t>(point);
}
}  // namespace

DesignRows::DesignRows(const std::vector<WorksheetState>& states) {
  byId_.reserve(states.size());
  for (std::size_t i = 0; i < states.size(); ++i) {
    const int row = static_cast<int>(i);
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
  if (point == DesignPoint::Room) return find(byId_, origin.room);
  return find(byChainPoint_, ChainPointKey(origin.chain, point));
}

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
  const auto kw = [](double v) { return Fixed(v, 3) + QStringLiteral(" kW"); };
  const auto kgPerH = [](double v) { return Fixed(PerHour(v), 2) + QStringLiteral(" kg/h"); };
  const bool secondary = d.design == SystemDesign::SecondaryReturnSummer;
  const bool steam = d.humidifier == Humidifier::Steam;
  struct Step {
    const char* name;
    P from;
    P to;
    QString load;
  };
  std::vector<Step> steps;
  steps.push_back(
      {secondary ? "一次回风混合" : "新风与回风混合", P::Room, P::Mix, kw(o.freshAirKw)});
  if (IsWinter(d)) {
    steps.push_back({"一次加热", P::Mix, P::Heated, kw(o.heaterKw)});
    if (steam) {
      steps.push_back({"蒸汽加湿", P::Heated, P::Supply, kgPerH(o.humidifierKgPerS)});
    } else {
      steps.push_back({"喷水加湿", P::Heated, P::CoilLeaving, kgPerH(o.humidifierKgPerS)});
      steps.push_back({"再热", P::CoilLeaving, P::Supply, kw(o.reheatKw)});
    }
  } else {
    steps.push_back({"冷却除湿", P::Mix, P::CoilLeaving, kw(o.coilKw)});
    if (secondary) {
      steps.push_back({"二次回风混合", P::CoilLeaving, P::Supply, {}});
    } else if (d.supplyTempDifference) {
      steps.push_back({"再热", P::CoilLeaving, P::Supply, kw(o.reheatKw)});
    }
  }
  steps.push_back({"送入室内", DesignSupplyPoint(d), P::Room, kw(d.heatKw)});

  std::vector<DesignProcess> processes;
  for (const Step& s : steps) {
    const MoistAirState& from = DesignPointState(o, s.from);
    const MoistAirState& to = DesignPointState(o, s.to);
    DesignProcess p{QString::fromUtf8(s.name),
                    s.from,
                    s.to,
                    StoreDouble(static_cast<long double>(to.Enthalpy) - from.Enthalpy),
                    std::nullopt,
                    s.load};
    // Two points with the same h and d (M = C without a first heater) make no line and no ε.
    try {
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
  const auto when = [](bool has, double v) {
    return has ? std::optional<double>(v) : std::nullopt;
  };
  std::vector<DesignLoadRow> rows;
  rows.push_back({QStringLiteral("送风量 G"), o.supplyMassKgPerS, 4, QStringLiteral("kg/s")});
  rows.push_back({QStringLiteral("送风量"), o.supplyVolumeM3PerH, 1, QStringLiteral("m³/h")});
  if (secondary) {
    rows.push_back({QStringLiteral("表冷器风量 G_L"), o.coilMassKgPerS, 4, QStringLiteral("kg/s")});
    rows.push_back(
        {QStringLiteral("二次回风量"), o.secondReturnMassKgPerS, 4, QStringLiteral("kg/s")});
  }
  rows.push_back({QStringLiteral("表冷器冷量"), when(!winter, o.coilKw), 3, QStringLiteral("kW")});
  rows.push_back({QStringLiteral("再热量"), when(!secondary, o.reheatKw), 3, QStringLiteral("kW")});
  rows.push_back({QStringLiteral("一次加热量"), when(winter, o.heaterKw), 3, QStringLiteral("kW")});
  rows.push_back({QStringLiteral("加湿量"), when(winter, PerHour(o.humidifierKgPerS)), 2,
                  QStringLiteral("kg/h")});
  rows.push_back({QStringLiteral("新风负荷"), o.freshAirKw, 3, QStringLiteral("kW")});
  rows.push_back({QStringLiteral("冷凝水量"), when(!winter, PerHour(o.condensateKgPerS)), 2,
                  QStringLiteral("kg/h")});
  rows.push_back({QStringLiteral("室内负荷 Q"), d.heatKw, 3, QStringLiteral("kW")});
  rows.push_back({QStringLiteral("校核 G·(h_N − h_O)"), o.roomCheckKw, 3, QStringLiteral("kW")});
  return rows;
}

QString DesignLoadText(const DesignLoadRow& row, char decimalMark) {
  if (!row.value) return QStringLiteral("—");
  QString text = Fixed(*row.value, row.decimals);
  // FormatFixed writes the program's mark and no grouping, so the mark is the one to swap.
  text.replace(QChar::fromLatin1(DecimalMark()), QChar::fromLatin1(decimalMark));
  return text;
}

QString DesignLoadsTsv(const std::vector<DesignLoadRow>& rows) {
  QString text = QStringLiteral("项目\t数值\t单位\n");
  for (const DesignLoadRow& row : rows) {
    text += row.item + u'\t' + DesignLoadText(row, DecimalMark()) + u'\t' + row.unit + u'\n';
  }
  return text;
}

QByteArray DesignLoadsCsv(const std::vector<DesignLoadRow>& rows) {
  const auto field = [](const QString& text) {
    QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"')) return utf8;
    utf8.replace("\"", "\"\"");
    return '"' + utf8 + '"';
  };
  QByteArray out("\xEF\xBB\xBF");
  out += "项目,数值,单位\r\n";
  for (const DesignLoadRow& row : rows) {
    out += field(row.item) + ',' + field(DesignLoadText(row, '.')) + ',' + field(row.unit) + "\r\n";
  }
  return out;
}

}  // namespace nimbrel
