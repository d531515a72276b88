// SPDX-License-Identifier: MIT
#include "worksheet/recipe_check.hpp"

#include <QStringList>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>

#include "faults/fp_fault.hpp"
#include "psychro/psychro.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/recipes.hpp"

namespace nimbrel {
namespace {

// Compares bit patterns rather than values, so 0.0 and -0.0 count as different and a NaN counts as
// equal to one with the same bits. A value is put back only when its bits differ from the current
// ones.
bool Same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// This is a linear scan, and with duplicate ids the first match wins. `row` is written only when a
// match is found. The returned pointer points into `states` and stays valid only while that vector
// is not resized.
const WorksheetState* FindId(const std::vector<WorksheetState>& states, std::uint64_t id,
                             int* row = nullptr) {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].id == id) {
      if (row != nullptr) *row = static_cast<int>(i);
      return &states[i];
    }
  }
  return nullptr;
}

// The refusal of `origin` for `state`, or nothing when it gives air (or has nothing to follow).
std::optional<QString> Refusal(const std::vector<WorksheetState>& states,
                               const WorksheetState& state, const StateOrigin& origin,
                               bool* parentAtFault = nullptr) {
  // Parents are gathered in RecipeParents order, which is the order EvaluateRecipe reads them by
  // index.
  std::vector<const WorksheetState*> parents;
  for (const std::uint64_t id : RecipeParents(origin)) {
    int row = -1;
    const WorksheetState* parent = FindId(states, id, &row);
    // A parent that is no longer in the list makes the recipe pass, as Recompute's orphan path
    // leaves such a state on its own values.
    if (parent == nullptr) return std::nullopt;
    // The first refused parent ends the check before anything is evaluated and flags the parent,
    // not a typed value, as the cause.
    if (!parent->refusal.isEmpty()) {
      if (parentAtFault != nullptr) *parentAtFault = true;
      return QString::fromUtf8(kParentRefusedText).arg(StateCaption(*parent, row));
    }
    parents.push_back(parent);
  }
  // The computed state is thrown away; only whether EvaluateRecipe throws matters here. Only
  // std::exception and types derived from it are caught.
  try {
    EvaluateRecipe(origin, state.pressurePa, parents);
    return std::nullopt;
  } catch (const std::exception& e) {
    return RefusalText(e);
  }
}

// A value put back: the field and the recipe with that value as the state has it now.
struct PutBack {
  RecipeField field;
  // Holds the whole edited recipe with just that one value replaced by its current value.
  StateOrigin origin;
};

// For each value of `origin` that differs from the state's now, the recipe with it put back.
std::vector<PutBack> PutBacks(const WorksheetState& s, const StateOrigin& origin) {
  std::vector<PutBack> out;
  const auto add = [&out](RecipeField field, StateOrigin back) {
    out.push_back({field, std::move(back)});
  };
  // Each branch reads the state's current origin with std::get of the same alternative. If the
  // state's origin holds a different kind, std::get throws std::bad_variant_access.
  if (const auto* computed = std::get_if<ComputedOrigin>(&origin)) {
    const auto& now = std::get<ComputedOrigin>(s.origin);
    double first = now.first;
    double second = now.second;
    // When the mode changed, the current recipe's values belong to another pair of quantities, so
    // they are read back from the state itself. For example, a state made from t and φ, edited to
    // t and d, gets first = its dry bulb and second = its HumidityRatio.
    if (computed->mode != now.mode) {
      std::tie(first, second) = ModeValues(computed->mode, s.state, s.pressurePa);
    }
    if (!Same(computed->first, first)) {
      ComputedOrigin back = *computed;
      back.first = first;
      add(RecipeField::First, back);
    }
    if (!Same(computed->second, second)) {
      ComputedOrigin back = *computed;
      back.second = second;
      add(RecipeField::Second, back);
    }
  } else if (const auto* pair = std::get_if<PairOrigin>(&origin)) {
    const auto& now = std::get<PairOrigin>(s.origin);
    // A slot keeps the typed value only if the current recipe has the same quantity in that same
    // slot. Otherwise the state's own computed value of the quantity is used. For example, now
    // (DryBulb, RelativeHumidity) edited to (DryBulb, WetBulb) takes t from now.firstValue and the
    // wet bulb from QuantityValue.
    const auto valueNow = [&s, &now](Quantity q, bool firstOne) {
      if (firstOne && q == now.first) return now.firstValue;
      if (!firstOne && q == now.second) return now.secondValue;
      return QuantityValue(q, s.state);
    };
    const double first = valueNow(pair->first, true);
    const double second = valueNow(pair->second, false);
    if (!Same(pair->firstValue, first)) {
      PairOrigin back = *pair;
      back.firstValue = first;
      add(RecipeField::First, back);
    }
    if (!Same(pair->secondValue, second)) {
      PairOrigin back = *pair;
      back.secondValue = second;
      add(RecipeField::Second, back);
    }
  } else if (const auto* mixed = std::get_if<MixedOrigin>(&origin)) {
    const auto& now = std::get<MixedOrigin>(s.origin);
    // A mix by fresh-air fraction types x alone; 1 − x follows it.
    const bool byFraction =
        mixed->basis == MixBasis::DryAirMass && mixed->amountB == 1 - mixed->amountA;
    if (byFraction) {
      // By fraction, only x is compared, and the whole current mix goes back, because its 1 − x
      // moves together with x.
      if (!Same(mixed->amountA, now.amountA)) add(RecipeField::First, now);
    } else {
      if (!Same(mixed->amountA, now.amountA)) {
        MixedOrigin back = *mixed;
        back.amountA = now.amountA;
        add(RecipeField::First, back);
      }
      if (!Same(mixed->amountB, now.amountB)) {
        MixedOrigin back = *mixed;
        back.amountB = now.amountB;
        add(RecipeField::Second, back);
      }
    }
  } else if (const auto* line = std::get_if<EpsilonLineOrigin>(&origin)) {
    const auto& now = std::get<EpsilonLineOrigin>(s.origin);
    if (!Same(line->epsilon, now.epsilon)) {
      EpsilonLineOrigin back = *line;
      back.epsilon = now.epsilon;
      add(RecipeField::First, back);
    }
    // The target kind and its value are one editor field, so both go back together.
    if (line->target != now.target || !Same(line->targetValue, now.targetValue)) {
      EpsilonLineOrigin back = *line;
      back.target = now.target;
      back.targetValue = now.targetValue;
      add(RecipeField::Second, back);
    }
  } else if (const auto* step = std::get_if<ProcessStepOrigin>(&origin)) {
    const auto& now = std::get<ProcessStepOrigin>(s.origin);
    if (!Same(step->first, now.first)) {
      ProcessStepOrigin back = *step;
      back.first = now.first;
      add(RecipeField::First, back);
    }
    if (!Same(step->second, now.second)) {
      ProcessStepOrigin back = *step;
      back.second = now.second;
      add(RecipeField::Second, back);
    }
    // The end kind and its value are put back together as the single End field.
    if (step->end != now.end || !Same(step->endValue, now.endValue)) {
      ProcessStepOrigin back = *step;
      back.end = now.end;
      back.endValue = now.endValue;
      add(RecipeField::End, back);
    }
  } else if (const auto* design = std::get_if<DesignOrigin>(&origin)) {
    const auto& now = std::get<DesignOrigin>(s.origin);
    // `member` is a pointer to a DesignOrigin member, and the comparison uses ==, not Same. The
    // call order below follows RecipeField's order, which JudgeRecipe relies on when it picks the
    // first entry.
    const auto value = [&](RecipeField field, auto member) {
      if (design->*member == now.*member) return;
      DesignOrigin back = *design;
      back.*member = now.*member;
      add(field, back);
    };
    value(RecipeField::HeatLoad, &DesignOrigin::heatKw);
    value(RecipeField::MoistureLoad, &DesignOrigin::moistureKgPerH);
    // The basis and the amount of fresh air are one field, so they go back together.
    if (design->freshAirBasis != now.freshAirBasis || !Same(design->freshAir, now.freshAir)) {
      DesignOrigin back = *design;
      back.freshAirBasis = now.freshAirBasis;
      back.freshAir = now.freshAir;
      add(RecipeField::FreshAir, back);
    }
    value(RecipeField::TempDifference, &DesignOrigin::supplyTempDifference);
    value(RecipeField::DewPointHumidity, &DesignOrigin::machineDewPointRelativeHumidity);
    value(RecipeField::PreheatTemp, &DesignOrigin::preheatTempC);
    value(RecipeField::SteamTemp, &DesignOrigin::steamTempC);
    value(RecipeField::SupplyMass, &DesignOrigin::supplyMassKgPerS);
  }
  return out;
}

// A relative humidity (fraction) as the percent rule reads it back: a percentage, except below
// 1 %, which as a percentage would read as a fraction.
double PercentRuleText(double phi) {
  // The multiplication is done in long double and rounded once by StoreDouble. For example, φ =
  // 0.6 gives 60, while φ = 0.005 is 0.5 % and so returns 0.005. Exactly 0.01 gives 1, which is
  // not above 1, so it also stays as a fraction.
  const long double percent = static_cast<long double>(phi) * 100;
  return percent > 1 ? StoreDouble(percent) : phi;
}

// The saturation humidity ratio at the state's dry bulb (g/kg): kept by the modes that give it,
// else d/φ, the inverse of those modes, else (dry air) that of saturated air at t.
double SatHumidityRatioOf(const MoistAirState& s, double pressurePa) {
  // A value of zero means the mode did not supply it. For example, d = 10 g/kg with φ = 0.5 gives
  // 20 g/kg.
  if (s.SatHumidityRatio > 0) return s.SatHumidityRatio;
  if (s.RelativeHumidity > 0) {
    return StoreDouble(static_cast<long double>(s.HumidityRatio) / s.RelativeHumidity);
  }
  // Dry air (φ = 0) falls through to saturated air (φ = 1) at the dry bulb, scaled by 1000 into
  // g/kg.
  return StoreDouble(1000.0L *
                     HumidityRatioFromRH(SaturationPressure(s.DryBulbTemp), 1.0, pressurePa));
}

}  // namespace

std::pair<double, double> ModeValues(int mode, const MoistAirState& s, double pressurePa) {
  switch (mode) {
    case EnthalpyHumidityRatio:
      return {s.Enthalpy, s.HumidityRatio};
    case DryBulbRelHumidity:
      return {s.DryBulbTemp, PercentRuleText(s.RelativeHumidity)};
    case DryBulbWetBulb:
      return {s.DryBulbTemp, s.WetBulbTemp};
    case DryBulbHumidityRatio:
      return {s.DryBulbTemp, s.HumidityRatio};
    case DryBulbDewPoint:
      return {s.DryBulbTemp, s.DewPointTemp};
    case SatHumidityRelHumidity:
      return {SatHumidityRatioOf(s, pressurePa), PercentRuleText(s.RelativeHumidity)};
    case DewPointSatHumidity:
      return {s.DewPointTemp, SatHumidityRatioOf(s, pressurePa)};
    default:
      throw std::invalid_argument("ModeValues: a mode that gives no state");
  }
}

RecipeVerdict JudgeRecipe(const std::vector<WorksheetState>& states, int row,
                          const StateOrigin& origin) {
  // `at` throws std::out_of_range, including for a negative row, which converts to a huge index.
  const WorksheetState& s = states.at(static_cast<std::size_t>(row));
  bool parentAtFault = false;
  const std::optional<QString> refusal = Refusal(states, s, origin, &parentAtFault);
  // A recipe that works yields the default verdict: an empty refusal and None.
  if (!refusal) return {};
  RecipeVerdict verdict{*refusal, RecipeField::None};
  // A refused parent is not the fault of any value typed here, so the field stays None.
  if (parentAtFault) return verdict;
  const std::vector<PutBack> backs = PutBacks(s, origin);
  // The first put-back that alone makes the recipe work is blamed. Because PutBacks pushes in
  // RecipeField order, this is the earliest such field.
  for (const PutBack& back : backs) {
    if (!Refusal(states, s, back.origin)) {
      verdict.field = back.field;
      return verdict;
    }
  }
  // If no single value rescues the recipe, the first differing one is blamed. If nothing differs,
  // for example when a recipe equal to the current one fails, None remains.
  if (!backs.empty()) verdict.field = backs.front().field;
  return verdict;
}

QString NewlyRefusedText(const std::vector<WorksheetState>& before,
                         const std::vector<WorksheetState>& after, const DesignNames& names) {
  // Counts states that are refused in `after` but were computed in `before`. States with no match
  // in `before` are skipped, as are states that were already refused.
  int count = 0;
  std::vector<std::uint64_t> chains;
  for (const WorksheetState& s : after) {
    if (s.refusal.isEmpty()) continue;
    const WorksheetState* was = FindId(before, s.id);
    if (was == nullptr || !was->refusal.isEmpty()) continue;
    ++count;
    // Only design states contribute a chain. Each chain is listed once, in the order first met.
    if (const auto* design = std::get_if<DesignOrigin>(&s.origin)) {
      if (std::find(chains.begin(), chains.end(), design->chain) == chains.end()) {
        chains.push_back(design->chain);
      }
    }
  }
  if (count == 0) return {};
  // With no design involved, only the count is given.
  if (chains.empty()) return QString::fromUtf8(kNewlyRefusedText).arg(count);
  QStringList designs;
  for (const std::uint64_t chain : chains) designs << DesignName(after, names, chain);
  // Design names are joined with the ideographic comma, as in the header's example.
  return QString::fromUtf8(kNewlyRefusedInDesignsText).arg(count).arg(designs.join(u'、'));
}

}  // namespace nimbrel
