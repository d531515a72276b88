// SPDX-License-Identifier: MIT
#include "worksheet/validate.hpp"

#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "worksheet/recipes.hpp"

namespace nimbrel {
namespace {

// A number as the file writes it, so the message shows what the user will find there.
QString NumberText(double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return QString::fromLatin1(buffer.data(), static_cast<qsizetype>(result.ptr - buffer.data()));
}

bool Finite(double v) { return std::isfinite(v); }
bool FinitePositive(double v) { return std::isfinite(v) && v > 0; }

QString Say(const char* text) { return QString::fromUtf8(text); }

// ---- the recipes, one function per kind ------------------------------------------------------
// Each returns why the recipe cannot be kept, or an empty string. `inForce` is false for a state
// marked refused, whose recipe need only be one the file can hold.

QString CheckRecipe(const ComputedOrigin& c, bool inForce) {
  if (c.mode < 0 || c.mode >= kKnownConditionModeCount) {
    return Say(kFileModeText).arg(c.mode);
  }
  if (inForce && c.mode == EnthalpyOnly) return Say(kFileEnthalpyOnlyModeText).arg(c.mode);
  if (!Finite(c.first)) {
    return Say(kFileKnownValueText).arg(QStringLiteral("一"), NumberText(c.first));
  }
  if (!Finite(c.second)) {
    return Say(kFileKnownValueText).arg(QStringLiteral("二"), NumberText(c.second));
  }
  return {};
}

QString CheckRecipe(const MixedOrigin& m, bool inForce) {
  if (m.basis != MixBasis::DryAirMass && m.basis != MixBasis::VolumeFlow) {
    return Say(kFileMixBasisText);
  }
  // Both streams carry air: a flow of 0 (or −0) is no stream, and the mixing relations divide
  // by the sum of the two.
  const auto amountOk = inForce ? FinitePositive : Finite;
  if (!amountOk(m.amountA)) {
    return Say(kFileMixAmountText).arg(QStringLiteral("一"), NumberText(m.amountA));
  }
  // All fresh air, by fraction: x = 1 leaves the return air 0.
  const bool allFresh = m.basis == MixBasis::DryAirMass && m.amountA == 1 && m.amountB == 0;
  if (!amountOk(m.amountB) && !allFresh) {
    return Say(kFileMixAmountText).arg(QStringLiteral("二"), NumberText(m.amountB));
  }
  return {};
}

QString CheckRecipe(const EpsilonLineOrigin& e, bool inForce) {
  // ε is ±∞ for a purely sensible process; NaN is no ratio at all.
  if (std::isnan(e.epsilon)) return Say(kFileEpsilonText).arg(NumberText(e.epsilon));
  if (e.target == EpsilonTarget::RelativeHumidity) {
    const bool ok = inForce ? Finite(e.targetValue) && e.targetValue > 0 && e.targetValue <= 1
                            : Finite(e.targetValue);
    return ok ? QString() : Say(kFileTargetHumidityText).arg(NumberText(e.targetValue));
  }
  if (e.target == EpsilonTarget::SupplyTempDifference) {
    // A difference of 0 is the line's own starting state, not a new one.
    const bool ok = Finite(e.targetValue) && (!inForce || e.targetValue != 0);
    return ok ? QString() : Say(kFileTargetTempDifferenceText).arg(NumberText(e.targetValue));
  }
  return Say(kFileEpsilonTargetText);
}

QString CheckRecipe(const ProcessStepOrigin& step, bool inForce) {
  using Kind = ProcessStepKind;
  bool endFits = false;
  switch (step.kind) {
    case Kind::Sensible:
      endFits = step.end == StepEnd::DryBulb || step.end == StepEnd::DryBulbChange;
      break;
    case Kind::CoilToHumidity:
      endFits = step.end == StepEnd::RelativeHumidity;
      break;
    case Kind::Steam:
    case Kind::WaterSpray:
      endFits = step.end == StepEnd::RelativeHumidity || step.end == StepEnd::HumidityRatio;
      break;
    case Kind::CoolingCoil:
    case Kind::Evaporative:
    case Kind::HeatRecovery:
      endFits = step.end == StepEnd::None;
      break;
  }
  if (!endFits) return Say(kFileStepKindText);
  if (step.kind != Kind::HeatRecovery && step.exhaust != 0) return Say(kFileStepExhaustText);
  const std::array<std::pair<const char*, double>, 3> values = {
      {{"终点值", step.endValue}, {"第一个值", step.first}, {"第二个值", step.second}}};
  for (const auto& [what, value] : values) {
    if (!Finite(value)) return Say(kFileStepValueText).arg(Say(what), NumberText(value));
  }
  if (!inForce) return {};
  // The ranges outside which the step gives no state: a fraction of the way, an effectiveness,
  // a relative humidity to stop at.
  const auto range = [](const char* what, double value, const char* within) {
    return Say(kFileStepRangeText).arg(Say(what), NumberText(value), Say(within));
  };
  if (step.end == StepEnd::RelativeHumidity && !(step.endValue > 0 && step.endValue <= 1)) {
    return range("终点相对湿度", step.endValue, "(0, 1]");
  }
  switch (step.kind) {
    case Kind::CoolingCoil:
      if (!(step.second >= 0 && step.second < 1)) return range("旁通系数", step.second, "[0, 1)");
      break;
    case Kind::Evaporative:
      if (!(step.first > 0 && step.first <= 1)) return range("饱和效率", step.first, "(0, 1]");
      break;
    case Kind::HeatRecovery:
      if (!(step.first >= 0 && step.first <= 1)) return range("显热效率", step.first, "[0, 1]");
      if (!(step.second >= 0 && step.second <= 1)) return range("潜热效率", step.second, "[0, 1]");
      break;
    default:
      break;
  }
  return {};
}

QString CheckRecipe(const PairOrigin& pair, bool /*inForce*/) {
  const auto known = [](Quantity q) {
    return static_cast<int>(q) >= static_cast<int>(Quantity::DryBulb) &&
           static_cast<int>(q) <= static_cast<int>(Quantity::SpecVolume);
  };
  if (!known(pair.first) || !known(pair.second)) return Say(kFilePairQuantityText);
  if (!Finite(pair.firstValue)) {
    return Say(kFileKnownValueText).arg(QStringLiteral("一"), NumberText(pair.firstValue));
  }
  if (!Finite(pair.secondValue)) {
    return Say(kFileKnownValueText).arg(QStringLiteral("二"), NumberText(pair.secondValue));
  }
  return {};
}

QString CheckRecipe(const DesignOrigin& d, bool inForce) {
  const auto inEnum = [](auto value, auto last) {
    return static_cast<int>(value) >= 0 && static_cast<int>(value) <= static_cast<int>(last);
  };
  if (!inEnum(d.design, SystemDesign::OnceThroughWinter) ||
      !inEnum(d.role, DesignPoint::FanCoilLeaving) || d.role == DesignPoint::Outdoor ||
      d.role == DesignPoint::Room || !inEnum(d.freshAirBasis, FreshAirBasis::MassKgPerS) ||
      !inEnum(d.humidifier, Humidifier::None) ||
      !inEnum(d.treatment, FreshAirTreatment::ToTakeRoomMoisture)) {
    return Say(kFileDesignKindText);
  }
  const std::array<std::pair<const char*, double>, 6> values = {
      {{"室内负荷", d.heatKw},
       {"室内散湿量", d.moistureKgPerH},
       {"新风量", d.freshAir},
       {"机器露点相对湿度", d.machineDewPointRelativeHumidity},
       {"蒸汽温度", d.steamTempC},
       {"送风量", d.supplyMassKgPerS}}};
  for (const auto& [what, value] : values) {
    if (!Finite(value)) return Say(kFileDesignValueText).arg(Say(what), NumberText(value));
  }
  if (d.supplyTempDifference && !Finite(*d.supplyTempDifference)) {
    return Say(kFileDesignValueText).arg(Say("送风温差"), NumberText(*d.supplyTempDifference));
  }
  if (d.preheatTempC && !Finite(*d.preheatTempC)) {
    return Say(kFileDesignValueText).arg(Say("新风预热温度"), NumberText(*d.preheatTempC));
  }
  if (!inForce) return {};
  // The library refuses the rest with its own words; these would make its arithmetic divide by
  // nothing or run backwards.
  if (!(d.freshAir > 0))
    return Say(kFileDesignValueText).arg(Say("新风量"), NumberText(d.freshAir));
  if (!(d.machineDewPointRelativeHumidity > 0 && d.machineDewPointRelativeHumidity <= 1)) {
    return Say(kFileDesignValueText)
        .arg(Say("机器露点相对湿度"), NumberText(d.machineDewPointRelativeHumidity));
  }
  return {};
}

// ---- the state's own numbers -----------------------------------------------------------------

struct StateField {
  double MoistAirState::*member;
  const char* name;
};
constexpr std::array<StateField, 10> kQuantities = {{
    {&MoistAirState::Enthalpy, "焓"},
    {&MoistAirState::HumidityRatio, "含湿量"},
    {&MoistAirState::SatHumidityRatio, "饱和含湿量"},
    {&MoistAirState::DryBulbTemp, "干球温度"},
    {&MoistAirState::WetBulbTemp, "湿球温度"},
    {&MoistAirState::DewPointTemp, "露点温度"},
    {&MoistAirState::RelativeHumidity, "相对湿度"},
    {&MoistAirState::VapourPressure, "水蒸气分压力"},
    {&MoistAirState::SatVapourPressure, "饱和水蒸气分压力"},
    {&MoistAirState::SpecVolume, "比容"},
}};

// What one state line may not hold, apart from its place in the graph.
QString CheckState(const WorksheetState& s) {
  if (s.name.size() > kMaxStateNameLength) {
    return Say(kFileNameTooLongText).arg(kMaxStateNameLength);
  }
  if (s.refusal.size() > kMaxRefusalLength) {
    return Say(kFileRefusalTooLongText).arg(kMaxRefusalLength);
  }
  if (!FinitePositive(s.pressurePa)) return Say(kFilePressureText).arg(NumberText(s.pressurePa));
  for (const StateField& q : kQuantities) {
    const double v = s.state.*q.member;
    if (!Finite(v)) return Say(kFileValueText).arg(Say(q.name), NumberText(v));
  }
  const bool inForce = s.refusal.isEmpty();
  return std::visit([inForce](const auto& origin) { return CheckRecipe(origin, inForce); },
                    s.origin);
}

// The ids around the cycle `rows` (closed: its first row again at the end), for the message.
QString CycleText(const std::vector<WorksheetState>& states, const std::vector<std::size_t>& rows) {
  constexpr std::size_t kShown = 6;
  QStringList ids;
  for (std::size_t k = 0; k < rows.size() && k < kShown; ++k) {
    ids.append(QString::number(states[rows[k]].id));
  }
  if (rows.size() > kShown) ids.append(QStringLiteral("…"));
  ids.append(QString::number(states[rows.front()].id));
  return ids.join(QStringLiteral(" → "));
}

}  // namespace

std::optional<WorksheetFileFault> ValidateWorksheetContents(const WorksheetContents& contents) {
  const auto fault = [](std::size_t line, QString reason) {
    return std::optional<WorksheetFileFault>(WorksheetFileFault{line, std::move(reason)});
  };
  const std::uint64_t nextId = contents.nextId;
  if (nextId < 1 || nextId > kMaxWorksheetNextId) {
    return fault(2, Say(kFileNextIdText).arg(nextId).arg(kMaxWorksheetNextId));
  }
  const WorksheetSettings& settings = contents.settings;
  if (settings.airFlow && !FinitePositive(*settings.airFlow)) {
    return fault(3, Say(kFileAirFlowText).arg(NumberText(*settings.airFlow)));
  }
  if (settings.unconvertedM3PerH &&
      (settings.airFlow || !FinitePositive(*settings.unconvertedM3PerH))) {
    return fault(3, Say(kFileAirFlowText).arg(NumberText(*settings.unconvertedM3PerH)));
  }
  if (settings.airFlowBasisId &&
      (*settings.airFlowBasisId < 1 || *settings.airFlowBasisId >= nextId)) {
    return fault(3, Say(kFileAirFlowBasisText).arg(*settings.airFlowBasisId).arg(nextId));
  }
  if (settings.roomLoadKw && !Finite(*settings.roomLoadKw)) {
    return fault(4, Say(kFileRoomLoadText).arg(NumberText(*settings.roomLoadKw)));
  }

  const std::vector<WorksheetState>& states = contents.states;
  const std::size_t count = states.size();
  if (count > kMaxWorksheetStates) {
    return fault(kFirstStateLine + kMaxWorksheetStates,
                 Say(kFileTooManyStatesText).arg(kMaxWorksheetStates));
  }
  std::unordered_map<std::uint64_t, std::size_t> rowOf;
  rowOf.reserve(count);
  for (std::size_t row = 0; row < count; ++row) {
    const std::uint64_t id = states[row].id;
    if (id < 1 || id >= nextId) {
      return fault(kFirstStateLine + row, Say(kFileIdText).arg(id).arg(nextId));
    }
    const auto [at, added] = rowOf.emplace(id, row);
    if (!added) {
      return fault(kFirstStateLine + row,
                   Say(kFileRepeatedIdText).arg(id).arg(kFirstStateLine + at->second));
    }
  }

  // Each state's own line, and the parents it names; then the graph as a whole.
  std::vector<std::vector<std::size_t>> parentRows(count);
  for (std::size_t row = 0; row < count; ++row) {
    const WorksheetState& s = states[row];
    const std::size_t line = kFirstStateLine + row;
    if (QString why = CheckState(s); !why.isEmpty()) return fault(line, std::move(why));
    for (const std::uint64_t parent : RecipeParents(s.origin)) {
      if (parent == s.id) return fault(line, Say(kFileSelfParentText).arg(parent));
      if (parent < 1 || parent >= nextId) {
        return fault(line, Say(kFileParentIdText).arg(parent).arg(nextId));
      }
      // A parent below next-id that the file does not hold was removed: nothing to follow.
      const auto found = rowOf.find(parent);
      if (found != rowOf.end()) parentRows[row].push_back(found->second);
    }
  }

  // Kahn's algorithm: a state is settled once every parent it names is. What is never settled
  // lies on a cycle or downstream of one.
  std::vector<std::vector<std::size_t>> children(count);
  std::vector<std::size_t> waiting(count, 0);
  for (std::size_t row = 0; row < count; ++row) {
    for (const std::size_t parent : parentRows[row]) {
      children[parent].push_back(row);
      ++waiting[row];
    }
  }
  std::vector<std::size_t> work;
  work.reserve(count);
  for (std::size_t row = 0; row < count; ++row) {
    if (waiting[row] == 0) work.push_back(row);
  }
  for (std::size_t k = 0; k < work.size(); ++k) {
    for (const std::size_t child : children[work[k]]) {
      if (--waiting[child] == 0) work.push_back(child);
    }
  }
  if (work.size() == count) return std::nullopt;

  // Every unsettled state has an unsettled parent, so walking from the first of them (in file
  // order) to such a parent again and again must come back to a state already passed: the
  // states from there on are a cycle. The message names the cycle's first line.
  std::size_t start = 0;
  while (waiting[start] == 0) ++start;
  std::vector<std::size_t> seenAt(count, count);  // the step at which a row was passed
  std::vector<std::size_t> path;
  std::size_t row = start;
  while (seenAt[row] == count) {
    seenAt[row] = path.size();
    path.push_back(row);
    for (const std::size_t parent : parentRows[row]) {
      if (waiting[parent] != 0) {
        row = parent;
        break;
      }
    }
  }
  std::vector<std::size_t> cycle(path.begin() + static_cast<std::ptrdiff_t>(seenAt[row]),
                                 path.end());
  // Told from the cycle's first state in file order, in the direction a recipe names its
  // parent.
  const auto first = std::min_element(cycle.begin(), cycle.end());
  std::rotate(cycle.begin(), first, cycle.end());
  return fault(kFirstStateLine + cycle.front(), Say(kFileCycleText).arg(CycleText(states, cycle)));
}

}  // namespace nimbrel
