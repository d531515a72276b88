// SPDX-License-Identifier: MIT
#include "worksheet/removal.hpp"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <set>

#include "worksheet/columns.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/recipes.hpp"

namespace nimbrel {

// The ids of the valid rows start a worklist. Each popped id is looked for among the recipe
// parents of every state, so a state built on a dependent is reached too. The cost is one full
// scan of `states` per reached id.
std::vector<int> DependentRows(const std::vector<WorksheetState>& states, const QList<int>& rows) {
  const int count = static_cast<int>(states.size());
  std::set<std::uint64_t> gone;
  for (const int row : rows) {
    // Rows outside the list are dropped, and a repeated row adds nothing because the set keeps
    // each id once.
    if (row >= 0 && row < count) gone.insert(states[static_cast<std::size_t>(row)].id);
  }
  std::set<std::uint64_t> reached;
  std::vector<std::uint64_t> work(gone.begin(), gone.end());
  while (!work.empty()) {
    const std::uint64_t id = work.back();
    work.pop_back();
    for (const WorksheetState& s : states) {
      // Skipping removed ids keeps `rows` out of the result. Skipping reached ids queues each
      // state at most once, so even a cycle of parents ends.
      if (gone.count(s.id) != 0 || reached.count(s.id) != 0) continue;
      const std::vector<std::uint64_t> parents = RecipeParents(s.origin);
      if (std::find(parents.begin(), parents.end(), id) == parents.end()) continue;
      reached.insert(s.id);
      work.push_back(s.id);
    }
  }
  std::vector<int> out;
  // The result is read off in row order, so it is ascending whatever order the worklist found the
  // states in.
  for (int row = 0; row < count; ++row) {
    if (reached.count(states[static_cast<std::size_t>(row)].id) != 0) out.push_back(row);
  }
  return out;
}

RemovalQuestion AskBeforeRemoving(const std::vector<WorksheetState>& states,
                                  const DesignNames& names, const QList<int>& rows) {
  const int count = static_cast<int>(states.size());
  QList<int> removed;
  for (const int row : rows) {
    if (row >= 0 && row < count && !removed.contains(row)) removed.append(row);
  }
  std::sort(removed.begin(), removed.end());
  RemovalQuestion question;
  // With no valid row, both the text and wholeDesigns stay empty, which means removing without
  // asking.
  if (removed.isEmpty()) return question;

  QStringList sentences;
  const std::vector<int> dependents = DependentRows(states, removed);
  if (!dependents.empty()) {
    QStringList captions;
    for (const int row : dependents) {
      // With 10 dependents and a limit of 8, the list is eight captions and then "…", while %2
      // still says 10.
      if (captions.size() == kRemovalCaptionsShown) {
        captions << QStringLiteral("…");
        break;
      }
      captions << StateCaption(states[static_cast<std::size_t>(row)], row);
    }
    const QString who =
        removed.size() == 1
            ? StateCaption(states[static_cast<std::size_t>(removed.front())], removed.front())
            : QString::fromUtf8(kRemovedStatesText);
    sentences << QString::fromUtf8(kRemovalDependentsText)
                     .arg(who)
                     .arg(static_cast<int>(dependents.size()))
                     .arg(captions.join(u'、'));
  }

  // The designs a removed state belongs to, in list order, and whether any keeps a state.
  std::vector<std::uint64_t> chains;
  for (const int row : removed) {
    // Only a DesignOrigin has a chain. Chains are collected in ascending row order, each one once.
    if (const auto* d = std::get_if<DesignOrigin>(&states[static_cast<std::size_t>(row)].origin)) {
      if (std::find(chains.begin(), chains.end(), d->chain) == chains.end()) {
        chains.push_back(d->chain);
      }
    }
  }
  QList<int> whole = removed;
  for (const std::uint64_t chain : chains) {
    for (const int row : DesignChainRows(states, chain)) {
      if (!whole.contains(row)) whole.append(row);
    }
  }
  // If the selection already holds every row of its designs, `whole` equals `removed`, and no
  // design sentence is written.
  if (whole.size() > removed.size()) {
    std::sort(whole.begin(), whole.end());
    QStringList designs;
    int members = 0;
    for (const std::uint64_t chain : chains) {
      designs << DesignName(states, names, chain);
      // Two designs of 4 and 5 rows give 9, counting the selected rows as well.
      members += static_cast<int>(DesignChainRows(states, chain).size());
    }
    sentences << QString::fromUtf8(kRemovalDesignText).arg(designs.join(u'、')).arg(members);
    question.wholeDesigns = whole;
  }
  question.text = sentences.join(QString());
  return question;
}

}  // namespace nimbrel
