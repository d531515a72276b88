// SPDX-License-Identifier: MIT
#include "worksheet/columns.hpp"

#include <QStringList>
#include <algorithm>

#include "calc/number_text.hpp"

namespace nimbrel {

int WorksheetColumnDecimals(int column) {
  switch (column) {
    case kNumberColumn:
    case kNameColumn:
      return -1;
    case kSpecVolumeColumn:
    case kPressureColumn:
      return 3;
    default:
      // Every number column other than v and B shows 2 decimals. A column outside 0 to
      // kWorksheetColumnCount − 1, such as 10, gives −1, as No. and the name do.
      return column >= 0 && column < kWorksheetColumnCount ? 2 : -1;
  }
}

QString WorksheetCellText(const WorksheetState& state, int row, int column) {
  const MoistAirState& s = state.state;
  long double value = 0;
  // A state whose recipe gives no state now shows none of the values it last had: they no longer
  // follow from what it is made of. Its pressure is still its own.
  if (!state.refusal.isEmpty() && column >= kDryBulbColumn && column < kPressureColumn) {
    // The range covers t through v, so No., the name and B are still shown.
    return column == kDryBulbColumn ? QString::fromUtf8(kRefusedCellText) : QString();
  }
  switch (column) {
    case kNumberColumn:
      return QString::number(row + 1);
    case kNameColumn:
      return state.name;
    case kDryBulbColumn:
      value = s.DryBulbTemp;
      break;
    // The percentage reaches the formatter unrounded, as in the report.
    case kRelHumidityColumn:
      // The product is taken in long double before rounding, so a relative humidity of 0.456
      // reaches FormatFixed as 45.6 and not as a double product.
      value = s.RelativeHumidity * 100.0L;
      break;
    case kHumidityRatioColumn:
      value = s.HumidityRatio;
      break;
    case kEnthalpyColumn:
      value = s.Enthalpy;
      break;
    case kWetBulbColumn:
      value = s.WetBulbTemp;
      break;
    case kDewPointColumn:
      value = s.DewPointTemp;
      break;
    case kSpecVolumeColumn:
      value = s.SpecVolume;
      break;
    case kPressureColumn:
      // For example, 101325 Pa becomes 101.325 kPa and shows with 3 decimals.
      value = state.pressurePa / 1000.0L;
      break;
    default:
      return {};
  }
  return QString::fromStdString(FormatFixed(value, 8, WorksheetColumnDecimals(column)));
}

QString WorksheetCopyText(const std::vector<WorksheetState>& states, const QList<int>& rows) {
  QStringList titles;
  for (const char* title : kWorksheetColumnTitles) titles.append(QString::fromUtf8(title));
  QString text = titles.join(u'\t') + u'\n';
  QList<int> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  // Sorting and then dropping repeats turns rows {3, 1, 3} into {1, 3}, so each row is written
  // once and in list order.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (const int row : sorted) {
    // Rows outside the list are skipped rather than read.
    if (row < 0 || static_cast<std::size_t>(row) >= states.size()) continue;
    QStringList cells;
    for (int c = 0; c < kWorksheetColumnCount; ++c) {
      cells.append(WorksheetCellText(states[static_cast<std::size_t>(row)], row, c));
    }
    text += cells.join(u'\t') + u'\n';
  }
  return text;
}

QString StateCaption(const WorksheetState& state, int row) {
  const QString number = QString::number(row + 1);
  return state.name.isEmpty() ? number : number + u' ' + state.name;
}

}  // namespace nimbrel
