// SPDX-License-Identifier: MIT
#pragma once
// The process panel under the chart window's state list: the figures of one process and its
// loads, and the steps of a design that add to the worksheet: 混合 (mixing two streams),
// 热湿比线 (the state on the heat-moisture-ratio line through the room state), 送风量 (the
// supply air flow for the room load) and 处理过程 (the steps of an air-handling unit). A view of
// the Worksheet model: every result is one undo step of the worksheet and is saved with it.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <optional>

#include "worksheet/recipes.hpp"
#include "worksheet/state.hpp"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace nimbrel {

class TStateTable;
class TStepsTab;
class Worksheet;
struct WorksheetState;

// The panel's messages. In kStateAddedText %1 is the new state's label ("3 C"); in
// kSupplyAirFlowText %1 the mass flow (kg/s) and %2 the volume flow (m³/h).
inline constexpr const char* kProcessHintText =
    "在列表中选两个状态看它们之间的过程，或选一个状态看得到它的那一步。";
inline constexpr const char* kNoStatesText = "列表中还没有状态：请先计算或导入状态。";
inline constexpr const char* kMixSameStateText = "请选择两个不同的状态进行混合。";
inline constexpr const char* kMixPressuresDifferText =
    "两个状态的大气压力不同，不能混合：请选择同一大气压力下的状态。";
inline constexpr const char* kSupplySameStateText = "室内状态与送风状态须是两个不同的状态。";
inline constexpr const char* kStateAddedText = "已添加状态 %1。";
inline constexpr const char* kSupplyAirFlowText =
    "送风量 G = %1 kg/s = %2 m³/h，已设为本工作表的风量。";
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

class TProcessPanel : public QWidget {
 public:
  TProcessPanel(Worksheet& worksheet, TStateTable& table, QWidget* parent = nullptr);

  QTabWidget* Tabs() const { return tabs_; }
  // 过程: the process's heading, its figures and its loads; the air flow and its unit.
  QLabel* ProcessHeading() const { return heading_; }
  QLabel* Figures() const { return figures_; }
  QLabel* Loads() const { return loads_; }
  QLineEdit* AirFlowEdit() const { return airFlow_; }
  QComboBox* AirFlowUnit() const { return airFlowUnit_; }
  // The state at whose specific volume an air flow in m³/h is converted to kg/s.
  QComboBox* AirFlowState() const { return airFlowState_; }
  // 混合.
  QComboBox* MixStateA() const { return mixA_; }
  QComboBox* MixStateB() const { return mixB_; }
  QRadioButton* MixByFraction() const { return mixByFraction_; }
  QRadioButton* MixByVolume() const { return mixByVolume_; }
  QLineEdit* MixFraction() const { return mixFraction_; }
  QLineEdit* MixVolumeA() const { return mixVolumeA_; }
  QLineEdit* MixVolumeB() const { return mixVolumeB_; }
  QLineEdit* MixName() const { return mixName_; }
  QPushButton* MixButton() const { return mixButton_; }
  QLabel* MixResult() const { return mixResult_; }
  // 热湿比线.
  QComboBox* LineStart() const { return lineStart_; }
  QLineEdit* LineEpsilon() const { return lineEpsilon_; }
  QRadioButton* LineToHumidity() const { return lineToHumidity_; }
  QRadioButton* LineToSupplyTemp() const { return lineToSupplyTemp_; }
  QLineEdit* LineHumidity() const { return lineHumidity_; }
  QLineEdit* LineTempDifference() const { return lineTempDifference_; }
  QLineEdit* LineName() const { return lineName_; }
  QPushButton* LineButton() const { return lineButton_; }
  QLabel* LineResult() const { return lineResult_; }
  // 送风量.
  QComboBox* SupplyRoom() const { return supplyRoom_; }
  QComboBox* SupplyState() const { return supplyState_; }
  QLineEdit* RoomLoad() const { return roomLoad_; }
  QPushButton* SupplyButton() const { return supplyButton_; }
  QLabel* SupplyResult() const { return supplyResult_; }
  // 处理过程 (ui/worksheet/steps_tab.hpp).
  TStepsTab* StepsTab() const { return steps_; }

  // The steps behind the buttons. Each adds its result to the worksheet as one undo step and
  // reports it in its tab's result line, or reports why it cannot and changes nothing.
  void Mix();
  void DrawEpsilonLine();
  void FindSupplyAirFlow();
  // Takes the air flow of the 过程 tab into the worksheet's settings, as one undo step: the figure
  // typed (in the unit the field showed, converted from m³/h at the state AirFlowState shows),
  // the unit chosen now and, when `statePicked`, the state just picked there, at which the
  // figure as shown is converted again. A figure left as shown keeps the flow as it was.
  void CommitAirFlow(bool statePicked = false);

 private:
  // Shows the process the list's selection picks, with its loads.
  void ShowProcess();
  // Sets each state picker after a change of the list: the state the user picked in it while that
  // state is in the list, else the state its step usually starts from (by name: W, N or O), else
  // a row by place.
  void FillPickers();
  // Shows the worksheet's air flow and room load in their fields, each when it changed.
  void ShowSettings();
  // Shows the air flow in its field in the unit the worksheet keeps for it, in m³/h at the state
  // AirFlowState shows: always when `changed`, else only over a figure that is not being typed.
  void ShowAirFlow(bool changed);
  ::nimbrel::AirFlowUnit ChosenUnit() const;
  const WorksheetState* Picked(const QComboBox* picker) const;

  Worksheet& worksheet_;
  TStateTable& table_;
  QTabWidget* tabs_;
  QLabel* heading_;
  QLabel* figures_;
  QLabel* loads_;
  QLineEdit* airFlow_;
  QComboBox* airFlowUnit_;
  QComboBox* airFlowState_;
  QString shownFlowText_;  // as last written in the field
  ::nimbrel::AirFlowUnit fieldUnit_ = ::nimbrel::AirFlowUnit::CubicMetresPerHour;  // its unit
  QComboBox* mixA_;
  QComboBox* mixB_;
  QRadioButton* mixByFraction_;
  QRadioButton* mixByVolume_;
  QLineEdit* mixFraction_;
  QLineEdit* mixVolumeA_;
  QLineEdit* mixVolumeB_;
  QLineEdit* mixName_;
  QPushButton* mixButton_;
  QLabel* mixResult_;
  QComboBox* lineStart_;
  QLineEdit* lineEpsilon_;
  QRadioButton* lineToHumidity_;
  QRadioButton* lineToSupplyTemp_;
  QLineEdit* lineHumidity_;
  QLineEdit* lineTempDifference_;
  QLineEdit* lineName_;
  QPushButton* lineButton_;
  QLabel* lineResult_;
  QComboBox* supplyRoom_;
  QComboBox* supplyState_;
  QLineEdit* roomLoad_;
  QPushButton* supplyButton_;
  QLabel* supplyResult_;
  TStepsTab* steps_;
  std::optional<QString> airFlowError_;  // the last air flow typed that could not be taken
  std::optional<WorksheetSettings> shownSettings_;  // as the fields last showed them
};

// A field the panel cannot read: %1 the field's name as its label gives it ("新风比"), %2 the text
// as typed, without the blanks around it.
inline constexpr const char* kFieldEmptyText = "请输入%1。";
inline constexpr const char* kFieldNotANumberText = "%1“%2”不是数字。";
inline constexpr const char* kFieldOutOfRangeText = "%1“%2”超出了数值范围。";
// The message the panel shows for an error a step threw: RefusalText (worksheet/recipes.hpp).
QString PanelMessage(const std::exception& error);

// A result line shows what was done in the text colour and a refusal in red.
void ShowResult(QLabel* line, const QString& text, bool refused);

// Runs one step of the panel: its outcome, or the reason it failed, goes into `line`. The reason
// is the error's own message: the line sits beside the fields it is about, so no box is opened.
template <typename Step>
void RunStep(QLabel* line, Step&& step) {
  try {
    ShowResult(line, step(), false);
  } catch (const std::exception& e) {
    ShowResult(line, PanelMessage(e), true);
  } catch (...) {
    ShowResult(line, QString::fromUtf8(kInternalErrorText), true);
  }
}

// Reads a number typed into the panel field named `name` as the main window reads its fields
// (the program's decimal mark). Throws EConvertError with kFieldEmptyText for a field left empty
// (or blank), kFieldNotANumberText for any other text that is not a number and
// kFieldOutOfRangeText beyond the double range.
double ReadNumber(const QString& text, const QString& name);
// A share typed into a panel field, as a fraction, by the main window's rule for a relative
// humidity: a value of 1 and below is already a fraction ("0.2"), a value above 1 a percentage
// ("20"), divided by 100 in extended precision and rounded to a double once. Read, and refused,
// as ReadNumber does.
double ReadPercent(const QString& text, const QString& name);
// As ReadNumber, and also "∞", "+∞", "-∞" and "−∞" (U+2212), or "inf" in their place in any
// letter case, for the infinite heat-moisture ratios of a purely sensible process.
double ReadHeatMoistureRatio(const QString& text, const QString& name);

}  // namespace nimbrel
