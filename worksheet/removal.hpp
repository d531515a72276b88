// SPDX-License-Identifier: MIT
#pragma once
// What the user is asked before states are taken out of the list: a state that others are built
// on leaves them with nothing to follow (they keep their last values, and no change can reach
// them again), and a state of a system design is one point of a chain that only makes sense
// whole. Worked out here, without a window; the list asks.

#include <QList>
#include <QString>
#include <vector>

#include "worksheet/project.hpp"
#include "worksheet/state.hpp"

namespace nimbrel {

// %1 the state removed (its caption, "1 W") or kRemovedStatesText, %2 how many states are built
// on it, %3 their captions ("3 C、4 L、…").
inline constexpr const char* kRemovalDependentsText =
    "%1 是 %2 个状态的起点：%3；删除后它们将无法计算。";
inline constexpr const char* kRemovedStatesText = "所选状态";
// %1 the designs ("夏季一次回风 1"), %2 how many states they have in all.
inline constexpr const char* kRemovalDesignText =
    "所选状态属于设计“%1”（共 %2 个状态）：可以删除整个设计，或只删除所选状态。";
// At most this many captions are listed in kRemovalDependentsText; the rest are "…".
inline constexpr int kRemovalCaptionsShown = 8;

// The question to ask before the states in `rows` of `states` are removed (repeats and rows that
// do not exist are ignored).
struct RemovalQuestion {
  // The sentences, kRemovalDependentsText and then kRemovalDesignText, each where it applies;
  // empty: remove without asking.
  QString text;
  // The rows of every design that a removed state belongs to, ascending, with `rows` among
  // them: what 删除整个设计 removes. Empty when no removed state belongs to a design whose other
  // states stay.
  QList<int> wholeDesigns;
};
RemovalQuestion AskBeforeRemoving(const std::vector<WorksheetState>& states,
                                  const DesignNames& names, const QList<int>& rows);

// The rows of the states that are built, directly or through others, on a state in `rows` and
// are not in `rows` themselves, ascending. A worklist over the recipes' parents, never recursion.
std::vector<int> DependentRows(const std::vector<WorksheetState>& states, const QList<int>& rows);

}  // namespace nimbrel
