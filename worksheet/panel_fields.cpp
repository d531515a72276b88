// SPDX-License-Identifier: MIT
#include "worksheet/panel_fields.hpp"

#include <algorithm>

#include "calc/number_text.hpp"
#include "worksheet/figures.hpp"

namespace nimbrel {

// Every field text, whether typed or computed, passes through this one formatter, so a flow and a
// load use the same digits and decimal mark.
QString SettingFieldText(double value, int decimals) { return FigureText(value, decimals); }

// A volume kept from an older file overrides the worksheet's unit whenever it is set, so the field
// stays in m³/h until that volume is converted and cleared.
AirFlowUnit AirFlowFieldUnit(const WorksheetSettings& settings) {
  return settings.unconvertedM3PerH ? AirFlowUnit::CubicMetresPerHour : settings.airFlowUnit;
}

// The checks run in order: an older file's volume first, then a kept kg/s shown in kg/s, and only
// then a conversion that needs `basis`; e.g. G = 1.2 kg/s at v = 0.85 m³/kg gives 1.2·3600·0.85 =
// 3672 m³/h.
QString AirFlowFieldText(const WorksheetSettings& settings, const WorksheetState* basis) {
  std::optional<double> figure;
  // The decimals follow the unit the field shows, not the unit the flow is kept in.
  const int decimals = AirFlowFieldUnit(settings) == AirFlowUnit::KilogramsPerSecond
                           ? kMassFlowDecimals
                           : kVolumeFlowDecimals;
  if (settings.unconvertedM3PerH) {
    figure = settings.unconvertedM3PerH;
  } else if (settings.airFlow && settings.airFlowUnit == AirFlowUnit::KilogramsPerSecond) {
    figure = settings.airFlow;
  } else if (settings.airFlow && basis != nullptr) {
    // kg/s of dry air times m³ per kg of dry air, 3600 s an hour.
    figure = StoreAsDouble(*settings.airFlow * 3600.0L * basis->state.SpecVolume);
  }
  return figure ? SettingFieldText(*figure, decimals) : QString();
}

QString RoomLoadFieldText(const WorksheetSettings& settings) {
  return settings.roomLoadKw ? SettingFieldText(*settings.roomLoadKw, kLoadDecimals) : QString();
}

// With nothing shown yet, both fields are rewritten; afterwards only a change in one of the four
// air-flow settings rewrites this field.
bool AirFlowFieldChanged(const std::optional<WorksheetSettings>& shown,
                         const WorksheetSettings& now) {
  return !shown || now.airFlow != shown->airFlow || now.airFlowUnit != shown->airFlowUnit ||
         now.airFlowBasisId != shown->airFlowBasisId ||
         now.unconvertedM3PerH != shown->unconvertedM3PerH;
}

bool RoomLoadFieldChanged(const std::optional<WorksheetSettings>& shown,
                          const WorksheetSettings& now) {
  return !shown || now.roomLoadKw != shown->roomLoadKw;
}

int DefaultStateRow(const std::vector<WorksheetState>& states, QStringView name,
                    PickerPlace place) {
  const int count = static_cast<int>(states.size());
  if (count == 0) return -1;
  // The search runs from the last row upwards, so the newest state with the name wins; an empty
  // name skips the loop.
  for (int row = count; row-- > 0 && !name.isEmpty();) {
    if (states[static_cast<std::size_t>(row)].name == name) return row;
  }
  // E.g. a one-row list with PickerPlace::Second gives a fallback of 1, which the clamp turns into
  // 0.
  const int fallback = place == PickerPlace::First    ? 0
                       : place == PickerPlace::Second ? 1
                                                      : count - 1;
  return std::min(fallback, count - 1);
}

// If the named state has been removed, the id finds no row and the picker falls back to O, then to
// the last row.
int AirFlowBasisRow(const std::vector<WorksheetState>& states, const WorksheetSettings& settings) {
  if (settings.airFlowBasisId) {
    const auto it = std::find_if(states.begin(), states.end(), [&](const WorksheetState& s) {
      return s.id == *settings.airFlowBasisId;
    });
    if (it != states.end()) return static_cast<int>(it - states.begin());
  }
  return DefaultStateRow(states, u"O", PickerPlace::Last);
}

}  // namespace nimbrel
