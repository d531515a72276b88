// SPDX-License-Identifier: MIT
#pragma once
// A recipe judged before it is kept: whether the values the user typed for a state give air at
// all, and if not, why and which value is at fault, so that an edit is refused where it is made
// rather than taken and found to describe nothing afterwards. Also the values a state has of the
// quantities another way of giving it would ask for, and the sentence that tells the user an
// accepted change left states that follow it unable to be computed.

#include <QString>
#include <utility>
#include <vector>

#include "calc/pairs.hpp"
#include "worksheet/project.hpp"
#include "worksheet/state.hpp"

namespace nimbrel {

// The values of a recipe the user types, each one field of the recipe's editor. A computed
// state's, a pair's, a mix's, an ε line's (ε, the target) and a step's two values are First and
// Second, a step's end value End; a system design's inputs have one each.
enum class RecipeField {
  None,  // no one value: the recipe as a whole, or the state it is built on
  First,
  Second,
  End,
  HeatLoad,          // Q
  MoistureLoad,      // W
  FreshAir,          // x, or the fresh air's volume or mass
  TempDifference,    // Δt₀
  DewPointHumidity,  // φ_L
  PreheatTemp,
  SteamTemp,
  SupplyMass,  // G
};

// What JudgeRecipe finds: the sentence why the recipe gives no state (empty when it gives one)
// and the value at fault.
struct RecipeVerdict {
  QString refusal;
  RecipeField field = RecipeField::None;
};

// Tries `origin` as the recipe of the state in `row` of `states` (at its pressure, on its
// parents as they stand), as an edit would keep it, changing nothing:
//   - a recipe that gives a state, or one whose parent the list no longer holds (the state would
//     keep its values, as the recompute leaves it), passes: an empty refusal;
//   - a parent that cannot be computed gives kParentRefusedText, with no value at fault;
//   - otherwise the refusal is RefusalText of what the calculation threw, and the value at fault
//     is the first, in RecipeField's order, that alone put back to what the state has now (its
//     recipe's value, or for a quantity the recipe did not give, the state's own value of it)
//     makes the recipe work; when none alone does, the first value that differs from now; None
//     when none differs.
// Throws std::out_of_range for a row that does not exist.
RecipeVerdict JudgeRecipe(const std::vector<WorksheetState>& states, int row,
                          const StateOrigin& origin);

// The values `state` at pressurePa (Pa) has of the two quantities `mode` (a KnownConditionMode
// other than the enthalpy-only one) is given by, in the mode's units: a relative humidity as a
// percentage, except below 1 % where a percentage would read as a fraction (the main window's
// rule: 1 and below is a fraction), so that each field reads back as the state's own value.
std::pair<double, double> ModeValues(int mode, const MoistAirState& state, double pressurePa);

// The message line's sentence for a change that made states refused that were computed before:
// how many, and which designs they belong to (by DesignName in `names`), from the list as it was
// (`before`) and is (`after`), matched by id. Empty when no state became refused.
QString NewlyRefusedText(const std::vector<WorksheetState>& before,
                         const std::vector<WorksheetState>& after, const DesignNames& names);
// %1 how many states; %2 the designs, "夏季一次回风 1、冬季一次回风 1".
inline constexpr const char* kNewlyRefusedText = "此次更改后有 %1 个状态无法计算（列表中已标出）。";
inline constexpr const char* kNewlyRefusedInDesignsText =
    "此次更改后有 %1 个状态无法计算（列表中已标出），涉及设计：%2。";

}  // namespace nimbrel
