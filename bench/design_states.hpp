// SPDX-License-Identifier: MIT
#pragma once
// A worksheet built as designs are, for the hand-run benchmarks that need one.

#include <QString>
#include <cstdint>
#include <exception>
#include <vector>

#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel::bench {

// States added as a design's worksheet grows, eight to a group: the outdoor air W and the room N
// typed (no line), their mix C (dashed lines to both), C heated to L (a process step), the supply
// O on the room's ε line at Δt₀ = 8 K, O reheated to S, the mix M of C and O, and W cooled by
// evaporation to E: eight lines per eight states. The outdoor air spreads over the chart (−10 …
// 40 °C, 20 … 90 %), the rooms are 18 … 28 °C, 40 … 65 %, from a fixed sequence.
class DesignStates {
 public:
  explicit DesignStates(nimbrel::Worksheet& worksheet) : worksheet_(worksheet) {}

  // Adds `count` states; a recipe the air refuses (an ε line that runs into the fog) is skipped
  // and the next one tried, so exactly `count` are added.
  void Add(int count) {
    for (int added = 0; added < count;) {
      if (AddNext()) ++added;
    }
  }

 private:
  double Next() {
    seed_ = seed_ * 1103515245u + 12345u;
    return static_cast<double>((seed_ >> 8) & 0xFFFF) / 65535.0;
  }

  bool AddNext() {
    using namespace nimbrel;
    const int role = step_++ % 8;
    if (role == 0) ++group_;
    try {
      switch (role) {
        case 0:
          return Typed("W", -10 + 50 * Next(), 20 + 70 * Next(), w_);
        case 1:
          return Typed("N", 18 + 10 * Next(), 40 + 25 * Next(), n_);
        case 2:
          return Derived("C", MixedOrigin{w_, n_, MixBasis::DryAirMass, 1 + 3 * Next(), 4}, c_);
        case 3:
          return Derived("L",
                         ProcessStepOrigin{ProcessStepKind::Sensible, c_, 0, StepEnd::DryBulbChange,
                                           2 + 8 * Next(), 0, 0},
                         l_);
        case 4:
          return Derived(
              "O",
              EpsilonLineOrigin{n_, 5000 + 25000 * Next(), EpsilonTarget::SupplyTempDifference, 8},
              o_);
        case 5:
          return Derived("S",
                         ProcessStepOrigin{ProcessStepKind::Sensible, o_, 0, StepEnd::DryBulbChange,
                                           2 + 3 * Next(), 0, 0},
                         s_);
        case 6:
          return Derived("M", MixedOrigin{c_, o_, MixBasis::DryAirMass, 1, 1 + Next()}, m_);
        default:
          return Derived("E",
                         ProcessStepOrigin{ProcessStepKind::Evaporative, w_, 0, StepEnd::None, 0,
                                           0.3 + 0.5 * Next(), 0},
                         e_);
      }
    } catch (const std::exception&) {
      return false;
    }
  }

  bool Typed(const char* role, double t, double phi, std::uint64_t& id) {
    using namespace nimbrel;
    const ComputedOrigin recipe{DryBulbRelHumidity, t, phi};
    if (!worksheet_.AddComputed(EvaluateRecipe(recipe, kPressurePa, {}), kPressurePa, recipe)) {
      return false;
    }
    const int row = worksheet_.Count() - 1;
    worksheet_.Rename(row, QString("%1%2").arg(role).arg(group_));
    id = worksheet_.States().back().id;
    return true;
  }

  bool Derived(const char* role, const nimbrel::StateOrigin& origin, std::uint64_t& id) {
    using namespace nimbrel;
    std::vector<const WorksheetState*> parents;
    for (const std::uint64_t parent : RecipeParents(origin)) {
      parents.push_back(&worksheet_.States()[static_cast<std::size_t>(worksheet_.RowOfId(parent))]);
    }
    const MoistAirState state = EvaluateRecipe(origin, kPressurePa, parents);
    const int row =
        worksheet_.AddDerived(state, kPressurePa, origin, QString("%1%2").arg(role).arg(group_));
    id = worksheet_.States()[static_cast<std::size_t>(row)].id;
    return true;
  }

  static constexpr double kPressurePa = 101325;
  nimbrel::Worksheet& worksheet_;
  unsigned seed_ = 7;
  int step_ = 0;
  int group_ = 0;
  std::uint64_t w_ = 0, n_ = 0, c_ = 0, l_ = 0, o_ = 0, s_ = 0, m_ = 0, e_ = 0;
};

}  // namespace nimbrel::bench
