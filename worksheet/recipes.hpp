// SPDX-License-Identifier: MIT
#pragma once
// Recipes: how each state of the worksheet is computed from what it came from, and the recompute
// that carries a change downstream. A computed state is solved from its mode and values, a state
// of two quantities by SolveFromPair, a mix from its two parents, a state on an ε line from the
// state the line goes through; each at the state's own pressure, through the same library calls
// the panel makes, so a recomputed state has the bits a new one made from the same inputs would
// have.

#include <QString>
#include <cstdint>
#include <exception>
#include <vector>

#include "worksheet/state.hpp"

namespace nimbrel {

// Refusals of the document itself. In kParentRefusedText %1 is the parent's id-free caption
// (its number and name, StateCaption).
inline constexpr const char* kParentRefusedText = "所依据的状态 %1 无法计算，本状态也无法计算。";
inline constexpr const char* kRecipeCycleText = "状态的配方互相依赖（成环），无法计算。";
inline constexpr const char* kEnthalpyOnlyRecipeText =
    "“已知 QE,求TS”只求湿球温度，不确定空气状态，不能作为状态的配方。";
inline constexpr const char* kMixPressureMismatchText =
    "两个状态的大气压力不同，不能混合：请选择同一大气压力下的状态。";
// Refusals of a process step's recipe beyond those of the process layer.
inline constexpr const char* kRecoveryPressureMismatchText =
    "室外状态与排风状态的大气压力不同，不能热回收：请选择同一大气压力下的状态。";
inline constexpr const char* kSaturationEfficiencyText = "饱和效率 η 必须大于0且不超过100%。";
inline constexpr const char* kHumidifierDrierText =
    "加湿后的空气须比起点更湿：请把目标相对湿度或含湿量定得高于起点的值。";
inline constexpr const char* kCoilLeavingSideText =
    "盘管出风须在进风与机器露点之间：出风相对湿度应高于进风的相对湿度。";
// The floating-point faults of the calculation layers, which carry the main window's English
// texts, said in the chart window's language; and anything else that is not the program's own.
inline constexpr const char* kInvalidOpText = "无法计算：所给的数值超出了可计算的范围。";
inline constexpr const char* kZeroDivideText = "无法计算：计算中出现了除以 0。";
inline constexpr const char* kOverflowText = "无法计算：结果超出了数值范围。";
inline constexpr const char* kInternalErrorText = "无法计算：程序内部出错。";

// The ids of the states a recipe is made from: none for a computed state or a state of two
// quantities, two for a mix (the same id twice when both streams are one state), one for a state
// on an ε line, the start for a process step (the outdoor and then the exhaust air for heat
// recovery), the outdoor and the room state for a state of a system design.
std::vector<std::uint64_t> RecipeParents(const StateOrigin& origin);

// The state `origin` gives at pressurePa (Pa) from `parents`, the states of RecipeParents in that
// order. Throws what the solver or the process layer throws: EImpossibleState with its Chinese
// message, EInvalidOp, EZeroDivide or EOverflow, except that a dry bulb with a wet bulb so far
// below it that the psychrometric equation gives a humidity ratio below 0 (已知 T,TS, or the pair
// of the two) is refused with kNegativeHumidityRatioText where the main window's chain faults;
// EImpossibleState (kEnthalpyOnlyRecipeText) for the enthalpy-only mode and
// (kMixPressureMismatchText) for parents at different pressures. A process step runs through the
// process layer as the panel's step does: heating or cooling a line of ε = +∞ to its dry bulb (the
// start's plus Δt, rounded once); a coil to a leaving φ the line of ε from the start to the coil's
// ADP (CoolingCoil with BF 0); steam and water the lines of SteamEpsilon and WaterEpsilon;
// evaporative cooling the water line at the start's wet bulb ts to t − η·(t − ts), worked in the
// extended format and rounded once. Beyond the process layer's refusals it throws EImpossibleState:
// kSaturationEfficiencyText for η outside (0, 1], kHumidifierDrierText for a humidifier whose end
// is not more humid than its start, kCoilLeavingSideText for a coil's leaving φ that lies on the
// far side of the entering air from the ADP, kRecoveryPressureMismatchText for an outdoor and an
// exhaust air at different pressures. A state of a system design runs the whole design
// (worksheet/designs.hpp) and takes its point.
MoistAirState EvaluateRecipe(const StateOrigin& origin, double pressurePa,
                             const std::vector<const WorksheetState*>& parents);

// The sentence the chart window shows for an error: the message of the program's own errors
// (Chinese), kInvalidOpText, kZeroDivideText or kOverflowText for the floating-point faults, and
// kInternalErrorText for anything else.
QString RefusalText(const std::exception& error);

// Computes again, in place, the states of `states` whose ids are in `seeds` and every state
// that depends on them, each after its parents (a worklist in dependency order, never recursion,
// so a chain of any depth takes no stack). Each state takes its recipe at its own pressure. A
// state whose recipe is refused, or whose parent is refused, keeps its last values and gets the
// sentence in `refusal`; a state whose recipe works gets its new values and an empty `refusal`.
// A state whose parent is no longer in the list has nothing to follow: unless refused, it is
// computed from its own dry bulb and humidity ratio at its own pressure (so a new pressure gives
// it that pressure's values), and refused where they give no state. A
// cycle, which only a damaged file can hold, leaves the states on it refused (kRecipeCycleText).
// Returns the rows that changed, ascending.
std::vector<int> Recompute(std::vector<WorksheetState>& states,
                           const std::vector<std::uint64_t>& seeds);

}  // namespace nimbrel
