// SPDX-License-Identifier: MIT
#include "worksheet/columns.hpp"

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
      return column >= 0 && column < kWorksheetColumnCount ? 2 : -1;
  }
}

QString WorksheetCellText(const WorksheetState& state, int row, int column) {
  const MoistAirState& s = state.state;
  long double value = 0;
  // A state whose recipe gives no state now shows none of the values it last had: they no longer
  // follow from what it is made of. Its pressure is still its own.
  if (!state.refusal.isEmpty() && column >= kDryBulbColumn && column < kPressureColumn) {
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
      value = state.pressurePa / 1000.0L;
      break;
    default:
      return {};
  }
  return QString::fromStdString(FormatFixed(value, 8, WorksheetColumnDecimals(column)));
}

QString StateCaption(const WorksheetState& state, int row) {
  const QString number = QString::number(row + 1);
  return state.name.isEmpty() ? number : number + u' ' + state.name;
}

}  // namespace nimbrel
