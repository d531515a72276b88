// SPDX-License-Identifier: MIT
#pragma once
// The tool panel's 过程 tab: the process between the two states chosen in the list (or the step
// that made the one state chosen), with its figures (Δt, Δd, Δh, ε, SHR, and for a dehumidifying
// pair the coil's apparatus dew point and bypass factor) and its loads at the worksheet's air
// flow; and the air flow's field, in m³/h at a state's specific volume or in kg/s, kept in the
// worksheet's settings as one mass flow for every process.

#include <QString>
#include <QWidget>
#include <optional>

#include "worksheet/state.hpp"

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QLineEdit;

namespace nimbrel {

class TStateTable;
class Worksheet;

// The tab's messages.
inline constexpr const char* kProcessHintText =
    "在列表中选两个状态看它们之间的过程，或选一个状态看得到它的那一步。";
inline constexpr const char* kNoAirFlowText = "输入风量即可求出负荷。";
// The air flow typed in m³/h with no state to convert it at, and one from an older version's file
// (%1 the volume, m³/h), kept as a volume until the user confirms the state to convert it at.
inline constexpr const char* kAirFlowNeedsStateText =
    "风量按 m³/h 输入时要按一个状态的比容换算：请先在列表中添加状态，或改用 kg/s。";
inline constexpr const char* kAirFlowUnconvertedText =
    "风量 %1 m³/h "
    "取自旧版本的文件，尚未换算为质量流量：请选好按哪个状态的比容换算，再在风量框中按回车。";
// The loads' tooltip: how the sensible part is worked out and which sign a load has.
inline constexpr const char* kLoadsTipText =
    "总负荷 = G·(h₁ − h₂)；显热负荷 = G·c·(t₁ − t₂)，c = 1.01 + 1.84·d/1000 kJ/(kg·K) "
    "为湿空气比热，d 取过程起点的含湿量（g/kg）；潜热负荷 = 总负荷 − 显热负荷。\n"
    "负荷为空气在过程中放出的热量：冷却（去热）为正，加热为负。\n"
    "风量按 m³/h 输入时，按旁边所选状态的比容一次换算为干空气质量流量 G，各过程都用这同一个 G。";

class TProcessTab : public QWidget {
 public:
  // A view of `worksheet` and of `table`'s selection, which must outlive it; `states` lists the
  // worksheet's states for the air flow's state picker (a StatePickerModel).
  TProcessTab(Worksheet& worksheet, TStateTable& table, QAbstractItemModel* states,
              QWidget* parent = nullptr);

  // Shows the process the list's selection picks, with its loads.
  void ShowProcess();
  // Puts the air flow's state picker on the state that converts the flow (AirFlowBasisRow).
  void PlaceBasisPicker();
  // Shows the air flow in its field in the unit the worksheet keeps for it, in m³/h at the state
  // the picker beside it shows: always when `changed`, else only over a figure not being typed.
  void ShowAirFlow(bool changed);
  // Shows the worksheet's air flow when it changed since the field last showed it.
  void ShowSettings();
  // Forgets the air flow last typed that could not be taken: a flow set elsewhere replaces it.
  void ForgetAirFlowError() { airFlowError_.reset(); }
  // Takes the air flow of the field into the worksheet's settings, as one undo step: the figure
  // typed (in the unit the field showed, converted from m³/h at the state the picker shows), the
  // unit chosen now and, when `statePicked`, the state just picked there, at which the figure as
  // shown is converted again. A figure left as shown keeps the flow as it was. A figure that
  // cannot be taken is reported in the loads' place, and the unit and state go back.
  void CommitAirFlow(bool statePicked = false);

 private:
  AirFlowUnit ChosenUnit() const;

  Worksheet& worksheet_;
  TStateTable& table_;
  QLabel* heading_;
  QLabel* figures_;
  QLabel* loads_;
  QLineEdit* airFlow_;
  QComboBox* airFlowUnit_;
  QComboBox* airFlowState_;
  QString shownFlowText_;                                    // as last written in the field
  AirFlowUnit fieldUnit_ = AirFlowUnit::CubicMetresPerHour;  // its unit
  std::optional<QString> airFlowError_;  // the last air flow typed that could not be taken
  std::optional<WorksheetSettings> shownSettings_;  // as the field last showed them
};

}  // namespace nimbrel
