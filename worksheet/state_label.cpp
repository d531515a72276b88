// SPDX-License-Identifier: MIT
#include "worksheet/state_label.hpp"

#include <variant>

#include "calc/number_text.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/designs.hpp"

namespace nimbrel {

QString StateLabel(const std::vector<WorksheetState>& states, const DesignNames& names, int row,
                   bool withDesign) {
  // A row outside the list gives an empty string.
  if (row < 0 || static_cast<std::size_t>(row) >= states.size()) return {};
  const WorksheetState& s = states[static_cast<std::size_t>(row)];
  // A name of blanks only counts as unnamed. Any other name is shown as stored, untrimmed.
  QString label = s.name.trimmed().isEmpty() ? QString::fromUtf8(kUnnamedStateText) : s.name;
  // A refused state still holds its last values, so they are replaced by the refusal text rather
  // than shown.
  if (s.refusal.isEmpty()) {
    // The percentage reaches the formatter unrounded, as the list's does.
    label += QStringLiteral(" · %1 °C %2 %")
                 .arg(QString::fromStdString(FormatFixed(s.state.DryBulbTemp, 8, 1)),
                      QString::fromStdString(FormatFixed(s.state.RelativeHumidity * 100.0L, 8, 0)));
  } else {
    label += QStringLiteral(" · ") + QString::fromUtf8(kRefusedCellText);
  }
  // The design name is prepended last, so it leads the label.
  if (const auto* design = std::get_if<DesignOrigin>(&s.origin); design && withDesign) {
    label = DesignName(states, names, design->chain) + QStringLiteral(" · ") + label;
  }
  return label;
}

}  // namespace nimbrel
