// SPDX-License-Identifier: MIT
#include "worksheet/recipes.hpp"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "faults/errors.hpp"
#include "faults/fp_fault.hpp"
#include "process/process.hpp"
#include "worksheet/columns.hpp"

namespace nimbrel {

std::vector<std::uint64_t> RecipeParents(const StateOrigin& origin) {
  if (const auto* mixed = std::get_if<MixedOrigin>(&origin)) {
    return {mixed->parentA, mixed->parentB};
  }
  if (const auto* line = std::get_if<EpsilonLineOrigin>(&origin)) return {line->from};
  return {};
}

MoistAirState EvaluateRecipe(const StateOrigin& origin, double pressurePa,
                             const std::vector<const WorksheetState*>& parents) {
  // Each recipe is its own command, as 计算 is: a fault left over from an earlier one must not be
  // blamed on it.
  ClearFloatingPointFlags();
  if (const auto* computed = std::get_if<ComputedOrigin>(&origin)) {
    RequireKnownConditionMode(computed->mode);
    if (computed->mode == EnthalpyOnly) throw EImpossibleState(kEnthalpyOnlyRecipeText);
    return SolveKnownCondition(static_cast<KnownConditionMode>(computed->mode), computed->first,
                               computed->second, pressurePa);
  }
  if (const auto* pair = std::get_if<PairOrigin>(&origin)) {
    return SolveFromPair(pair->first, pair->firstValue, pair->second, pair->secondValue,
                         pressurePa);
  }
  if (const auto* mixed = std::get_if<MixedOrigin>(&origin)) {
    const WorksheetState& a = *parents.at(0);
    const WorksheetState& b = *parents.at(1);
    if (a.pressurePa != b.pressurePa || a.pressurePa != pressurePa) {
      throw EImpossibleState(kMixPressureMismatchText);
    }
    if (mixed->basis == MixBasis::VolumeFlow) {
      return MixByVolumeFlows(a.state, mixed->amountA, b.state, mixed->amountB, pressurePa);
    }
    // A mix by fresh-air fraction x keeps x and 1 − x (rounded, as MixByFreshAirFraction rounds
    // it) as its two amounts, so this is the very call that made it.
    return MixStreams(a.state, mixed->amountA, b.state, mixed->amountB, pressurePa);
  }
  const auto& line = std::get<EpsilonLineOrigin>(origin);
  const WorksheetState& from = *parents.at(0);
  if (line.target == EpsilonTarget::RelativeHumidity) {
    return HeatMoistureLineAtRelativeHumidity(from.state, line.epsilon, pressurePa,
                                              line.targetValue);
  }
  return HeatMoistureLineAtSupplyTemp(from.state, line.epsilon, line.targetValue, pressurePa);
}

QString RefusalText(const std::exception& error) {
  if (dynamic_cast<const EInvalidOp*>(&error) != nullptr) return QString::fromUtf8(kInvalidOpText);
  if (dynamic_cast<const EZeroDivide*>(&error) != nullptr) {
    return QString::fromUtf8(kZeroDivideText);
  }
  if (dynamic_cast<const EOverflow*>(&error) != nullptr) return QString::fromUtf8(kOverflowText);
  if (dynamic_cast<const Exception*>(&error) != nullptr) return QString::fromUtf8(error.what());
  return QString::fromUtf8(kInternalErrorText);
}

std::vector<int> Recompute(std::vector<WorksheetState>& states,
                           const std::vector<std::uint64_t>& seeds) {
  const std::size_t count = states.size();
  std::unordered_map<std::uint64_t, std::size_t> rowOf;
  rowOf.reserve(count);
  for (std::size_t i = 0; i < count; ++i) rowOf.emplace(states[i].id, i);

  // Who is built on whom, by row.
  std::vector<std::vector<std::size_t>> children(count);
  std::vector<std::vector<std::uint64_t>> parentIds(count);
  for (std::size_t i = 0; i < count; ++i) {
    parentIds[i] = RecipeParents(states[i].origin);
    for (const std::uint64_t id : parentIds[i]) {
      const auto found = rowOf.find(id);
      if (found != rowOf.end()) children[found->second].push_back(i);
    }
  }

  // Everything downstream of the seeds.
  std::vector<char> affected(count, 0);
  std::vector<std::size_t> work;
  for (const std::uint64_t id : seeds) {
    const auto found = rowOf.find(id);
    if (found != rowOf.end() && !affected[found->second]) {
      affected[found->second] = 1;
      work.push_back(found->second);
    }
  }
  for (std::size_t k = 0; k < work.size(); ++k) {
    for (const std::size_t child : children[work[k]]) {
      if (!affected[child]) {
        affected[child] = 1;
        work.push_back(child);
      }
    }
  }

  // Kahn's order within the affected states: a state waits for each of its affected parents (a
  // parent named twice counts twice, and is released twice).
  std::vector<std::size_t> waiting(count, 0);
  for (const std::size_t row : work) {
    for (const std::uint64_t id : parentIds[row]) {
      const auto found = rowOf.find(id);
      if (found != rowOf.end() && affected[found->second]) ++waiting[row];
    }
  }
  std::deque<std::size_t> ready;
  std::vector<std::size_t> sortedWork = work;
  std::sort(sortedWork.begin(), sortedWork.end());
  for (const std::size_t row : sortedWork) {
    if (waiting[row] == 0) ready.push_back(row);
  }

  std::vector<int> changed;
  std::vector<char> done(count, 0);
  while (!ready.empty()) {
    const std::size_t row = ready.front();
    ready.pop_front();
    done[row] = 1;
    WorksheetState& s = states[row];
    std::vector<const WorksheetState*> parents;
    bool orphan = false;
    QString refusal;
    for (const std::uint64_t id : parentIds[row]) {
      const auto found = rowOf.find(id);
      if (found == rowOf.end()) {
        orphan = true;
        break;
      }
      const WorksheetState& parent = states[found->second];
      if (!parent.refusal.isEmpty() && refusal.isEmpty()) {
        refusal = QString::fromUtf8(kParentRefusedText)
                      .arg(StateCaption(parent, static_cast<int>(found->second)));
      }
      parents.push_back(&parent);
    }
    if (!orphan) {
      const QString before = s.refusal;
      const MoistAirState beforeState = s.state;
      if (refusal.isEmpty()) {
        try {
          s.state = EvaluateRecipe(s.origin, s.pressurePa, parents);
        } catch (const std::exception& e) {
          refusal = RefusalText(e);
        }
      }
      s.refusal = refusal.left(kMaxRefusalLength);
      if (s.refusal != before || !SameBits(s.state, beforeState)) {
        changed.push_back(static_cast<int>(row));
      }
    }
    for (const std::size_t child : children[row]) {
      if (affected[child] && --waiting[child] == 0) ready.push_back(child);
    }
  }
  // What never became ready lies on a cycle, or downstream of one.
  for (const std::size_t row : work) {
    if (done[row]) continue;
    const QString refusal = QString::fromUtf8(kRecipeCycleText);
    if (states[row].refusal != refusal) {
      states[row].refusal = refusal;
      changed.push_back(static_cast<int>(row));
    }
  }
  std::sort(changed.begin(), changed.end());
  return changed;
}

}  // namespace nimbrel
