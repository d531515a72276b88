// SPDX-License-Identifier: MIT
#pragma once
// The tool panel's 送风量 tab: the supply air flow that carries the room load Q from the supply
// state O to the room state N, G = Q / (h_N − h_O), which becomes the worksheet's air flow (in
// kg/s, converted to m³/h at O) and, with the load, is saved with it.

#include <QWidget>
#include <functional>
#include <optional>

#include "worksheet/state.hpp"

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QLineEdit;

namespace nimbrel {

class Worksheet;

// The tab's messages. In kSupplyAirFlowText %1 is the mass flow (kg/s) and %2 the volume flow
// (m³/h).
inline constexpr const char* kSupplySameStateText = "室内状态与送风状态须是两个不同的状态。";
inline constexpr const char* kSupplyAirFlowText =
    "送风量 G = %1 kg/s = %2 m³/h，已设为本工作表的风量。";

class TSupplyTab : public QWidget {
 public:
  // A view of `worksheet`, which must outlive it; `states` lists its states for the pickers (a
  // StatePickerModel). `airFlowSet` is called just before the tab sets the worksheet's air flow.
  TSupplyTab(Worksheet& worksheet, QAbstractItemModel* states, std::function<void()> airFlowSet,
             QWidget* parent = nullptr);

  // 求送风量: sets the worksheet's air flow and room load, as one undo step, to the supply air
  // flow for the load typed (the load kept, every digit, while the field shows it) and reports it
  // in the result line (kSupplyAirFlowText); or reports why it cannot there and changes nothing.
  void FindAirFlow();
  // Sets the pickers after a change of the list (PlaceStatePicker): the room on N, else the first
  // state; the supply on O, else the last.
  void PlacePickers();
  // Shows the worksheet's room load in its field when it changed since the field last showed it,
  // so a figure typed and not yet used stays as typed otherwise.
  void ShowSettings();
  // Clears the result line, which speaks of the air flow and the list as they were.
  void ClearResult();

 private:
  Worksheet& worksheet_;
  std::function<void()> airFlowSet_;
  QComboBox* room_;
  QComboBox* supply_;
  QLineEdit* roomLoad_;
  QLabel* result_;
  std::optional<WorksheetSettings> shownSettings_;  // as the field last showed them
};

}  // namespace nimbrel
