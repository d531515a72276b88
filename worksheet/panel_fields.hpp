// SPDX-License-Identifier: MIT
#pragma once
// What the tool panel's fields and pickers show of the worksheet, worked out without a widget:
// the air flow's figure in the unit and at the state its field shows it, the room load's figure,
// which of the two a change of the settings rewrites, and the state each picker starts from.

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "worksheet/state.hpp"

namespace nimbrel {

// A kept setting as its field shows it: FigureText (worksheet/figures.hpp), as it was typed, or
// a computed figure (a flow the supply step found) with `decimals` digits after the decimal mark.
// The tabs keep the setting itself while the field still shows this text.
QString SettingFieldText(double value, int decimals);

// The unit the air flow's field shows: the worksheet's, except for a volume from an older file,
// which is shown in m³/h, as it was kept, until it is converted.
AirFlowUnit AirFlowFieldUnit(const WorksheetSettings& settings);

// The air flow's field as it shows `settings`, in AirFlowFieldUnit: the volume from an older file
// as it was kept; a flow shown in kg/s as it is kept; a flow shown in m³/h converted from the kept
// kg/s at `basis`'s specific volume, V = 3600·G·v, rounded once; each by SettingFieldText, kg/s to
// kMassFlowDecimals, m³/h to kVolumeFlowDecimals; empty with no flow, or for a flow
// in m³/h with no state to convert it at (`basis` null).
QString AirFlowFieldText(const WorksheetSettings& settings, const WorksheetState* basis);

// The room load's field as it shows `settings`: the load kept (SettingFieldText to
// kLoadDecimals), empty with none.
QString RoomLoadFieldText(const WorksheetSettings& settings);

// Whether a change from the settings the fields last showed (`shown`; none before the first) to
// `now` rewrites the air flow's field (the flow, its unit, its state or an older file's volume
// changed) or the room load's. A field whose own setting is as shown keeps a figure being typed.
bool AirFlowFieldChanged(const std::optional<WorksheetSettings>& shown,
                         const WorksheetSettings& now);
bool RoomLoadFieldChanged(const std::optional<WorksheetSettings>& shown,
                          const WorksheetSettings& now);

// Where a picker falls back to by place when no state bears its name.
enum class PickerPlace { First, Second, Last };

// The row a picker of `states` starts on: the last state named `name` (the state its step usually
// starts from: W outdoors, N in the room, O the supply; an empty name matches none), else the
// row `place` gives, clamped to the list; -1 for an empty list.
int DefaultStateRow(const std::vector<WorksheetState>& states, QStringView name, PickerPlace place);

// The row of the state that converts the air flow between m³/h and kg/s: the one the settings
// name while it is in the list, else the supply state O, at which a supply air flow is usually
// given, else the last; -1 for an empty list.
int AirFlowBasisRow(const std::vector<WorksheetState>& states, const WorksheetSettings& settings);

}  // namespace nimbrel
