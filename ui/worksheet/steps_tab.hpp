// SPDX-License-Identifier: MIT
#pragma once
// The tool panel's 处理过程 tab: the elementary steps of an air-handling unit, each adding one
// state made from a start state picked in the list. 加热 / 冷却 at constant d to a dry bulb or by
// Δt; 冷却除湿 by a coil's apparatus dew point and bypass factor, or to a leaving φ on the line to
// the ADP; 蒸汽加湿 and 喷水加湿 / 湿膜加湿 to a φ or a d; 直接蒸发冷却 by a saturation
// efficiency; 热回收 from outdoor and exhaust air. The state keeps its recipe (worksheet/state.hpp,
// ProcessStepOrigin) and is computed by the very recipe the worksheet computes it again with.

#include <QString>
#include <QWidget>

#include "worksheet/state.hpp"

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace nimbrel {

class Worksheet;

// The tab's own refusal: heat recovery needs two states.
inline constexpr const char* kRecoverySameStateText = "室外状态与排风状态须是两个不同的状态。";

// The steps in the order the tab's StepKind lists them.
enum class StepChoice { Sensible, Coil, Steam, Water, Evaporative, HeatRecovery };

class TStepsTab : public QWidget {
 public:
  // A view of `worksheet`, which must outlive it; `states` lists its states for the pickers (the
  // panel's model, which keeps each state's id under Qt::UserRole).
  TStepsTab(Worksheet& worksheet, QAbstractItemModel* states, QWidget* parent = nullptr);

  // The step (StepKind), its start (StepStart: the outdoor air for heat recovery) and heat
  // recovery's exhaust air (StepExhaust). The panel sets the pickers as the list changes.
  QComboBox* Kind() const { return kind_; }
  QComboBox* Start() const { return start_; }
  QComboBox* Exhaust() const { return exhaust_; }
  QLineEdit* Name() const { return name_; }
  QPushButton* AddButton() const { return add_; }
  QLabel* Result() const { return result_; }

  // Adds the state the chosen step makes from the start state as one undo step, and says so in
  // the result line; or says why it cannot there, word for word, and changes nothing.
  void AddStep();
  // Puts the defaults that follow the start state in their fields (the water's temperature, the
  // humidity ratios to humidify to, the new state's name), each unless the user typed over it.
  void FollowStart();

 private:
  // The recipe the fields give for a step from `start` (and `exhaust` for heat recovery). Throws
  // the field's refusal (ReadNumber, ReadPercent) for a field that holds no number.
  ProcessStepOrigin Recipe(const WorksheetState& start, const WorksheetState* exhaust) const;
  // A field whose default follows the start: `text` is replaced by `value` when it still holds
  // the default it was last given.
  static void Follow(QLineEdit* field, const QString& value);

  Worksheet& worksheet_;
  QComboBox* kind_;
  QComboBox* start_;
  QComboBox* exhaust_;
  QLabel* startLabel_;
  QStackedWidget* pages_;
  // 加热 / 冷却.
  QRadioButton* toDryBulb_;
  QLineEdit* dryBulb_;
  QRadioButton* byDifference_;
  QLineEdit* difference_;
  // 冷却除湿.
  QLineEdit* apparatusDewPoint_;
  QRadioButton* byBypass_;
  QLineEdit* bypass_;
  QRadioButton* toLeavingHumidity_;
  QLineEdit* leavingHumidity_;
  // 蒸汽加湿.
  QLineEdit* steamTemp_;
  QRadioButton* steamToHumidity_;
  QLineEdit* steamHumidity_;
  QRadioButton* steamToRatio_;
  QLineEdit* steamRatio_;
  // 喷水加湿 / 湿膜加湿.
  QLineEdit* waterTemp_;
  QRadioButton* waterToHumidity_;
  QLineEdit* waterHumidity_;
  QRadioButton* waterToRatio_;
  QLineEdit* waterRatio_;
  // 直接蒸发冷却.
  QLineEdit* efficiency_;
  // 热回收.
  QLineEdit* sensibleEffectiveness_;
  QLineEdit* latentEffectiveness_;

  QLineEdit* name_;
  QPushButton* add_;
  QLabel* result_;
};

}  // namespace nimbrel
