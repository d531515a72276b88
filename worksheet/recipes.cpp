// SPDX-License-Identifier: MIT
#include "worksheet/recipes.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "faults/errors.hpp"
#include "faults/fp_fault.hpp"
#include "process/process.hpp"
#include "psychro/psychro.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/designs.hpp"

namespace nimbrel {

std::vector<std::uint64_t> RecipeParents(const StateOrigin& origin) {
  if (const auto* mixed = std::get_if<MixedOrigin>(&origin)) {
    return {mixed->parentA, mixed->parentB};
  }
  if (const auto* line = std::get_if<EpsilonLineOrigin>(&origin)) return {line->from};
  if (const auto* step = std::get_if<ProcessStepOrigin>(&origin)) {
    if (step->kind == ProcessStepKind::HeatRecovery) return {step->from, step->exhaust};
    return {step->from};
  }
  if (const auto* design = std::get_if<DesignOrigin>(&origin)) {
    return {design->outdoor, design->room};
  }
  return {};
}

namespace {

// The end of a line step in the process layer's terms.
LineEnd LineEndOf(StepEnd end) {
  switch (end) {
    case StepEnd::DryBulb:
    case StepEnd::DryBulbChange:
      return LineEnd::DryBulb;
    case StepEnd::RelativeHumidity:
      return LineEnd::RelativeHumidity;
    case StepEnd::HumidityRatio:
      return LineEnd::HumidityRatio;
    case StepEnd::None:
      break;
  }
  throw std::invalid_argument("a process step without an end");
}

MoistAirState EvaluateStep(const ProcessStepOrigin& step, double p,
                           const std::vector<const WorksheetState*>& parents) {
  const MoistAirState& start = parents.at(0)->state;
  switch (step.kind) {
    case ProcessStepKind::Sensible: {
      if (step.end != StepEnd::DryBulb && step.end != StepEnd::DryBulbChange) {
        throw std::invalid_argument("heating or cooling to another end");
      }
      // Both infinities name the line of constant d; the end decides the way along it.
      const double t = step.end == StepEnd::DryBulbChange
                           ? StoreDouble(static_cast<long double>(start.DryBulbTemp) +
                                         static_cast<long double>(step.endValue))
                           : step.endValue;
      return HeatMoistureLineTo(start, std::numeric_limits<double>::infinity(), LineEnd::DryBulb, t,
                                p);
    }
    case ProcessStepKind::CoolingCoil:
      return CoolingCoil(start, step.first, step.second, p);
    case ProcessStepKind::CoilToHumidity: {
      // The ADP as the coil reads it: its h and d are those of a coil with no bypass.
      const MoistAirState adp = CoolingCoil(start, step.first, 0, p);
      const MoistAirState leaving = HeatMoistureLineTo(start, HeatMoistureRatio(start, adp),
                                                       LineEndOf(step.end), step.endValue, p);
      if (!(leaving.HumidityRatio < start.HumidityRatio)) {
        throw EImpossibleState(kCoilLeavingSideText);
      }
      return leaving;
    }
    case ProcessStepKind::Steam:
    case ProcessStepKind::WaterSpray: {
      const double epsilon =
          step.kind == ProcessStepKind::Steam ? SteamEpsilon(step.first) : WaterEpsilon(step.first);
      const MoistAirState end =
          HeatMoistureLineTo(start, epsilon, LineEndOf(step.end), step.endValue, p);
      if (!(end.HumidityRatio > start.HumidityRatio)) throw EImpossibleState(kHumidifierDrierText);
      return end;
    }
    case ProcessStepKind::Evaporative: {
      if (!(step.first > 0 && step.first <= 1)) throw EImpossibleState(kSaturationEfficiencyText);
      const long double t1 = start.DryBulbTemp;
      const double t =
          StoreDouble(t1 - static_cast<long double>(step.first) * (t1 - start.WetBulbTemp));
      return HeatMoistureLineTo(start, WaterEpsilon(start.WetBulbTemp), LineEnd::DryBulb, t, p);
    }
    case ProcessStepKind::HeatRecovery: {
      const WorksheetState& exhaust = *parents.at(1);
      if (parents[0]->pressurePa != exhaust.pressurePa || exhaust.pressurePa != p) {
        throw EImpossibleState(kRecoveryPressureMismatchText);
      }
      return RecoverHeat(start, exhaust.state, step.first, step.second, p);
    }
  }
  throw std::invalid_argument("an unknown process step");
}

// Whether the psychrometric equation that 已知 T,TS solves gives a humidity ratio below 0 for dry
// bulb t and wet bulb tw (°C) at p (Pa): d = ((2501 − 2.381·tw)·dw/1000 − (t − tw)) /
// (1.805·t + 2501 − 4.186·tw), dw the saturation ratio at tw in g/kg. A wet bulb that no air at t
// can have: evaporation cannot cool air that far below its dry bulb.
bool WetBulbBelowDryAir(double t, double tw, double p) {
  try {
    const long double pw = SaturationPressure(tw);
    if (!(pw < p)) return false;
    const long double dw = 621.98L * pw / (p - pw);
    const long double numerator =
        (2501.0L - 2.381L * tw) * 0.001L * dw - (t - static_cast<long double>(tw));
    const long double denominator = 1.805L * t + 2501.0L - 4.186L * tw;
    return denominator > 0 && numerator < 0;
  } catch (const std::exception&) {
    return false;
  }
}

// SolveKnownCondition, with the one refusal the chart window says better than the main window.
// The main window's chain goes on with a negative humidity ratio from a wet bulb far below the
// dry bulb until the dew point takes the logarithm of a negative vapour pressure, and says
// "Invalid floating point operation"; here the cause is named.
MoistAirState SolveForDocument(KnownConditionMode mode, double first, double second, double p) {
  try {
    return SolveKnownCondition(mode, first, second, p);
  } catch (const EInvalidOp&) {
    if (mode == DryBulbWetBulb && WetBulbBelowDryAir(first, second, p)) {
      ClearFloatingPointFlags();
      throw EImpossibleState(kNegativeHumidityRatioText);
    }
    throw;
  }
}

}  // namespace

MoistAirState EvaluateRecipe(const StateOrigin& origin, double pressurePa,
                             const std::vector<const WorksheetState*>& parents) {
  // Each recipe is its own command, as 计算 is: a fault left over from an earlier one must not be
  // blamed on it.
  ClearFloatingPointFlags();
  if (const auto* computed = std::get_if<ComputedOrigin>(&origin)) {
    RequireKnownConditionMode(computed->mode);
    if (computed->mode == EnthalpyOnly) throw EImpossibleState(kEnthalpyOnlyRecipeText);
    return SolveForDocument(static_cast<KnownConditionMode>(computed->mode), computed->first,
                            computed->second, pressurePa);
  }
  if (const auto* pair = std::get_if<PairOrigin>(&origin)) {
    try {
      return SolveFromPair(pair->first, pair->firstValue, pair->second, pair->secondValue,
                           pressurePa);
    } catch (const EInvalidOp&) {
      // A dry bulb and a wet bulb are solved as 已知 T,TS is.
      const bool dryBulbFirst = pair->first == Quantity::DryBulb;
      if ((dryBulbFirst && pair->second == Quantity::WetBulb) ||
          (pair->first == Quantity::WetBulb && pair->second == Quantity::DryBulb)) {
        const double t = dryBulbFirst ? pair->firstValue : pair->secondValue;
        const double tw = dryBulbFirst ? pair->secondValue : pair->firstValue;
        if (WetBulbBelowDryAir(t, tw, pressurePa)) {
          ClearFloatingPointFlags();
          throw EImpossibleState(kNegativeHumidityRatioText);
        }
      }
      throw;
    }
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
    // it) as its two amounts, so this is the very call that made it; all fresh air (1 and 0) is
    // that step's own, since MixStreams wants air in both streams.
    if (mixed->amountA == 1 && mixed->amountB == 0) {
      return MixByFreshAirFraction(a.state, b.state, 1, pressurePa);
    }
    return MixStreams(a.state, mixed->amountA, b.state, mixed->amountB, pressurePa);
  }
  if (const auto* step = std::get_if<ProcessStepOrigin>(&origin)) {
    return EvaluateStep(*step, pressurePa, parents);
  }
  if (const auto* design = std::get_if<DesignOrigin>(&origin)) {
    // The whole design, run from W and N at this state's pressure, gives this state's point.
    const WorksheetState& outdoor = *parents.at(0);
    const WorksheetState& room = *parents.at(1);
    if (outdoor.pressurePa != room.pressurePa || outdoor.pressurePa != pressurePa) {
      throw EImpossibleState(kMixPressureMismatchText);
    }
    return DesignPointState(RunDesign(*design, outdoor.state, room.state, pressurePa),
                            design->role);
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
    const QString before = s.refusal;
    const MoistAirState beforeState = s.state;
    if (orphan) {
      // A state whose parent was removed has nothing left to follow: its own dry bulb and
      // humidity ratio, at its own pressure, are its recipe now. So a new pressure gives it the
      // values of that pressure (its φ and v move with B), and values read from a file are
      // checked as any state's are. A refused one stays refused: its values are not its own.
      if (s.refusal.isEmpty()) {
        try {
          s.state = EvaluateRecipe(
              ComputedOrigin{DryBulbHumidityRatio, s.state.DryBulbTemp, s.state.HumidityRatio},
              s.pressurePa, {});
        } catch (const std::exception& e) {
          s.refusal = RefusalText(e).left(kMaxRefusalLength);
        }
      }
    } else {
      if (refusal.isEmpty()) {
        try {
          s.state = EvaluateRecipe(s.origin, s.pressurePa, parents);
        } catch (const std::exception& e) {
          refusal = RefusalText(e);
        }
      }
      s.refusal = refusal.left(kMaxRefusalLength);
    }
    if (s.refusal != before || !SameBits(s.state, beforeState)) {
      changed.push_back(static_cast<int>(row));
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
