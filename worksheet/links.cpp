// SPDX-License-Identifier: MIT
#include "worksheet/links.hpp"

#include <exception>
#include <string>
#include <unordered_map>

#include "process/process.hpp"
#include "worksheet/designs.hpp"

namespace nimbrel {

namespace {

// ε as the chart writes it on a line, or nothing when it cannot be written.
template <typename Epsilon>
std::string EpsilonLabel(Epsilon&& epsilon) {
  try {
    return HeatMoistureRatioLabel(epsilon());
  } catch (const std::exception&) {
    return {};
  }
}

// ε of the process from `from` to `to` as the chart writes it, or nothing when it has none (both
// states share h and d) or cannot be worked out.
std::string EpsilonLabel(const MoistAirState& from, const MoistAirState& to) {
  return EpsilonLabel([&] { return HeatMoistureRatio(from, to); });
}

std::unordered_map<std::uint64_t, int> RowsById(const std::vector<WorksheetState>& states) {
  std::unordered_map<std::uint64_t, int> rows;
  rows.reserve(states.size());
  for (std::size_t i = 0; i < states.size(); ++i) rows.emplace(states[i].id, static_cast<int>(i));
  return rows;
}

int RowOf(const std::unordered_map<std::uint64_t, int>& rows, std::uint64_t id) {
  const auto found = rows.find(id);
  return found == rows.end() ? -1 : found->second;
}

// The step that led to the state in `row`, as ChosenProcess describes it.
std::optional<ProcessRows> StepInto(const std::vector<WorksheetState>& states, int row) {
  const WorksheetState& s = states[static_cast<std::size_t>(row)];
  // A computed state came from values typed, not from another state: no step led to it.
  if (const auto* line = std::get_if<EpsilonLineOrigin>(&s.origin)) {
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (states[i].id == line->from) return ProcessRows{static_cast<int>(i), row};
    }
  }
  // A state of a system design: the coil, heater, humidifier or reheat that led to it.
  if (const auto* design = std::get_if<DesignOrigin>(&s.origin)) {
    for (const DesignStep& step : DesignStepsInto(*design, design->role)) {
      const int from = DesignRows(states).Row(*design, step.from);
      if (step.kind == ChartLinkKind::Process && from >= 0) return ProcessRows{from, row};
    }
  }
  return std::nullopt;
}

// The rows of the process ChosenProcess describes, before looking at their states.
std::optional<ProcessRows> ChosenRows(const std::vector<WorksheetState>& states,
                                      const QList<int>& selectedRows) {
  const auto count = static_cast<int>(states.size());
  switch (selectedRows.size()) {
    case 0:
      if (count == 0) return std::nullopt;
      return StepInto(states, count - 1);
    case 1:
      return StepInto(states, selectedRows[0]);
    case 2:
      if (selectedRows[0] == selectedRows[1]) return std::nullopt;
      return ProcessRows{selectedRows[0], selectedRows[1]};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<ChartLink> WorksheetLinks(const std::vector<WorksheetState>& states,
                                      const QList<int>& selectedRows) {
  std::vector<ChartLink> links;
  const auto rows = RowsById(states);
  const auto count = static_cast<int>(states.size());
  const auto at = [&states](int row) -> const MoistAirState& {
    return states[static_cast<std::size_t>(row)].state;
  };

  std::optional<ProcessRows> chosen;
  if (selectedRows.size() == 2 && selectedRows[0] >= 0 && selectedRows[1] >= 0 &&
      selectedRows[0] < count && selectedRows[1] < count && selectedRows[0] != selectedRows[1]) {
    chosen = ProcessRows{selectedRows[0], selectedRows[1]};
    links.push_back({static_cast<std::size_t>(chosen->from), static_cast<std::size_t>(chosen->to),
                     ChartLinkKind::Chosen, EpsilonLabel(at(chosen->from), at(chosen->to))});
  }
  const auto drawn = [&states](int row) {
    return states[static_cast<std::size_t>(row)].refusal.isEmpty();
  };
  if (links.size() == 1 && !(drawn(chosen->from) && drawn(chosen->to))) links.clear();
  const auto add = [&](int from, int to, ChartLinkKind kind, std::string label) {
    // A state that cannot be computed now is drawn nowhere, and so are its lines.
    if (from < 0 || !drawn(from) || !drawn(to)) return;
    const bool repeatsChosen = chosen && ((chosen->from == from && chosen->to == to) ||
                                          (chosen->from == to && chosen->to == from));
    if (repeatsChosen) label.clear();
    links.push_back(
        {static_cast<std::size_t>(from), static_cast<std::size_t>(to), kind, std::move(label)});
  };

  for (int row = count; row-- > 0;) {
    if (const auto* line = std::get_if<EpsilonLineOrigin>(&states[row].origin)) {
      add(RowOf(rows, line->from), row, ChartLinkKind::EpsilonLine,
          EpsilonLabel([&] { return line->epsilon; }));
    }
  }
  for (int row = count; row-- > 0;) {
    if (const auto* mixed = std::get_if<MixedOrigin>(&states[row].origin)) {
      add(RowOf(rows, mixed->parentA), row, ChartLinkKind::MixParent, {});
      add(RowOf(rows, mixed->parentB), row, ChartLinkKind::MixParent, {});
    }
  }
  // A system design's chain: each state from the one before it, a mix from its two streams.
  std::optional<DesignRows> designRows;
  for (int row = count; row-- > 0;) {
    if (const auto* design = std::get_if<DesignOrigin>(&states[row].origin)) {
      if (!designRows) designRows.emplace(states);
      for (const DesignStep& step : DesignStepsInto(*design, design->role)) {
        add(designRows->Row(*design, step.from), row, step.kind, {});
      }
    }
  }
  return links;
}

std::optional<ProcessRows> ChosenProcess(const std::vector<WorksheetState>& states,
                                         const QList<int>& selectedRows) {
  const auto count = static_cast<int>(states.size());
  for (const int row : selectedRows) {
    if (row < 0 || row >= count) return std::nullopt;
  }
  std::optional<ProcessRows> chosen = ChosenRows(states, selectedRows);
  // A state that cannot be computed now has no values to describe a process with.
  if (chosen && !(states[static_cast<std::size_t>(chosen->from)].refusal.isEmpty() &&
                  states[static_cast<std::size_t>(chosen->to)].refusal.isEmpty())) {
    return std::nullopt;
  }
  return chosen;
}

}  // namespace nimbrel
