// SPDX-License-Identifier: MIT
#include "worksheet/links.hpp"

#include <cmath>
#include <exception>
#include <limits>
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
  return EpsilonLabel([&] { return ShownHeatMoistureRatio(from, to); });
}

// Whether the process from `from` to `to` changes h but d by less than the list shows.
bool BarelyHumidified(const MoistAirState& from, const MoistAirState& to) {
  return std::fabs(to.HumidityRatio - from.HumidityRatio) < kShownRatioChange &&
         to.Enthalpy != from.Enthalpy;
}

// The name a process step's line is written with, from `start` to the state it made.
std::string StepName(const ProcessStepOrigin& step, const MoistAirState& start,
                     const MoistAirState& made) {
  switch (step.kind) {
    case ProcessStepKind::Sensible:
      return made.DryBulbTemp > start.DryBulbTemp ? "加热" : "冷却";
    case ProcessStepKind::CoolingCoil:
    case ProcessStepKind::CoilToHumidity:
      return "冷却除湿";
    case ProcessStepKind::Steam:
      return "蒸汽加湿";
    case ProcessStepKind::WaterSpray:
      return "喷水加湿";
    case ProcessStepKind::Evaporative:
      return "蒸发冷却";
    case ProcessStepKind::HeatRecovery:
      return "热回收";
  }
  return {};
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
  std::optional<std::uint64_t> from;
  if (const auto* line = std::get_if<EpsilonLineOrigin>(&s.origin)) from = line->from;
  if (const auto* step = std::get_if<ProcessStepOrigin>(&s.origin)) from = step->from;
  if (from) {
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (states[i].id == *from) return ProcessRows{static_cast<int>(i), row};
    }
  }
  // A state of a system design: the coil, heater, humidifier or reheat that led to it.
  if (const auto* design = std::get_if<DesignOrigin>(&s.origin)) {
    for (const DesignStep& step : DesignStepsInto(*design, design->role)) {
      const int before = DesignRows(states).StreamRow(*design, step.from);
      if (step.kind == ChartLinkKind::Process && before >= 0) return ProcessRows{before, row};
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

double ShownHeatMoistureRatio(const MoistAirState& from, const MoistAirState& to) {
  const double epsilon = HeatMoistureRatio(from, to);
  if (!BarelyHumidified(from, to)) return epsilon;
  return to.Enthalpy > from.Enthalpy ? std::numeric_limits<double>::infinity()
                                     : -std::numeric_limits<double>::infinity();
}

QString ExactHeatMoistureRatioTip(const MoistAirState& from, const MoistAirState& to) {
  if (!BarelyHumidified(from, to) || from.HumidityRatio == to.HumidityRatio) return {};
  try {
    return QStringLiteral(
               "由两个状态的数值算得 %1 kJ/kg；含湿量之差小于列表显示的 0.005 g/kg，"
               "按显热过程记为 %2。")
        .arg(QString::fromStdString(HeatMoistureRatioLabel(HeatMoistureRatio(from, to))),
             QString::fromStdString(HeatMoistureRatioLabel(ShownHeatMoistureRatio(from, to))));
  } catch (const std::exception&) {
    return {};  // an ε beyond the double range: no figure to give
  }
}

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
    if (const auto* step = std::get_if<ProcessStepOrigin>(&states[row].origin)) {
      const int from = RowOf(rows, step->from);
      add(from, row, ChartLinkKind::Process,
          from < 0 ? std::string() : StepName(*step, at(from), at(row)));
      if (step->kind == ProcessStepKind::HeatRecovery) {
        add(RowOf(rows, step->exhaust), row, ChartLinkKind::MixParent, {});
      }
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
        add(designRows->StreamRow(*design, step.from), row, step.kind, {});
      }
      // The supply into the room: the room's ε line, O → N.
      const int room = designRows->Row(*design, DesignPoint::Room);
      if (design->role == DesignSupplyPoint(*design) && room >= 0) {
        add(row, room, ChartLinkKind::EpsilonLine, EpsilonLabel(at(row), at(room)));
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
