// SPDX-License-Identifier: MIT
#include "ui/worksheet/epsilon_tab.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "process/process.hpp"
#include "ui/worksheet/state_pickers.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// The fields' names, as their labels give them, for the messages about what was typed there.
const QString kEpsilonName = QStringLiteral("热湿比 ε");
const QString kTargetHumidityName = QStringLiteral("相对湿度 φ");
const QString kTempDifferenceName = QStringLiteral("送风温差 Δt₀");

// The default name of the state on an ε line: L, the coil-leaving state (the machine dew point),
// at a relative humidity; O, the supply state, at a supply temperature difference.
const QString kDewPointName = QStringLiteral("L");
const QString kSupplyName = QStringLiteral("O");

}  // namespace

// Builds the tab with the relative-humidity target checked and the name field on L, so the
// defaults agree with each other before the user touches anything.
TEpsilonTab::TEpsilonTab(Worksheet& worksheet, QAbstractItemModel* states, QWidget* parent)
    : QWidget(parent), worksheet_(worksheet) {
  setObjectName("EpsilonTab");
  start_ = MakeStatePicker(this, "LineStart", states);
  KeepUserChoice(start_);
  epsilon_ = MakeField(this, "LineEpsilon");
  epsilon_->setToolTip(
      QStringLiteral("热湿比 ε = 余热 / 余湿，kJ/kg；纯显热过程输入 ∞、−∞（或 inf、-inf）"));
  toHumidity_ = new QRadioButton(QStringLiteral("到相对湿度 φ"), this);
  toHumidity_->setObjectName("LineToHumidity");
  toHumidity_->setChecked(true);
  auto* toSupplyTemp = new QRadioButton(QStringLiteral("按送风温差 Δt₀ (K)"), this);
  toSupplyTemp->setObjectName("LineToSupplyTemp");
  // The group makes the two targets exclusive, so DrawLine only needs to ask toHumidity_ whether
  // it is checked; the supply-temperature button needs no member.
  auto* target = new QButtonGroup(this);
  target->addButton(toHumidity_);
  target->addButton(toSupplyTemp);
  // The constant is scaled by 100, so the field shows a percent; DrawLine reads it back through
  // ReadPercent.
  humidity_ =
      MakeField(this, "LineHumidity",
                QString::fromStdString(FormatGeneral(kMachineDewPointRelativeHumidity * 100, 15)));
  humidity_->setToolTip(QStringLiteral("目标相对湿度 φ：") + kPercentRule);
  tempDifference_ = MakeField(this, "LineTempDifference", QStringLiteral("8"));
  name_ = MakeField(this, "LineName", kDewPointName);
  auto* button = new QPushButton(QStringLiteral("作线"), this);
  button->setObjectName("LineButton");
  result_ = MakeResultLine(this, "LineResult");
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("过室内状态"), start_);
  form->addRow(QStringLiteral("热湿比 ε (kJ/kg)"), epsilon_);
  auto* humidity = new QHBoxLayout;
  humidity->addWidget(toHumidity_);
  humidity->addWidget(humidity_, 1);
  form->addRow(humidity);
  auto* supply = new QHBoxLayout;
  supply->addWidget(toSupplyTemp);
  supply->addWidget(tempDifference_, 1);
  form->addRow(supply);
  auto* name = new QHBoxLayout;
  name->addWidget(name_, 1);
  name->addWidget(button);
  form->addRow(QStringLiteral("所得状态名称"), name);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addWidget(result_);
  v->addStretch(1);
  connect(button, &QPushButton::clicked, this, [this] { DrawLine(); });
  // The default name follows the target while the user has not typed one of their own.
  connect(toSupplyTemp, &QRadioButton::toggled, this, [this](bool supplyTemp) {
    if (name_->text() == (supplyTemp ? kDewPointName : kSupplyName)) {
      name_->setText(supplyTemp ? kSupplyName : kDewPointName);
    }
  });
}

void TEpsilonTab::PlacePickers() { PlaceStatePicker(start_, worksheet_, u"N", PickerPlace::Last); }

void TEpsilonTab::ClearResult() { result_->clear(); }

// The lambda either returns the result line's text or throws. The throws are the refusals; nothing
// is added before every input has been read.
void TEpsilonTab::DrawLine() {
  RunStep(result_, [this] {
    const WorksheetState* room = PickedState(worksheet_, start_);
    // A null pick means the list has no state to start the line from.
    if (room == nullptr) throw EImpossibleState(kNoStatesText);
    const double epsilon = ReadHeatMoistureRatio(epsilon_->text(), kEpsilonName);
    // The target kind starts as RelativeHumidity to match the first branch; targetValue is filled
    // in by whichever branch runs.
    EpsilonLineOrigin origin{room->id, epsilon, EpsilonTarget::RelativeHumidity, 0};
    MoistAirState state;
    if (toHumidity_->isChecked()) {
      // The same value goes into both the recipe and the solve, so the stored recipe rebuilds
      // exactly this state.
      origin.targetValue = ReadPercent(humidity_->text(), kTargetHumidityName);
      state = HeatMoistureLineAtRelativeHumidity(room->state, epsilon, room->pressurePa,
                                                 origin.targetValue);
    } else {
      origin.target = EpsilonTarget::SupplyTempDifference;
      origin.targetValue = ReadNumber(tempDifference_->text(), kTempDifferenceName);
      // Unlike the humidity call, the pressure comes after the target value here.
      state =
          HeatMoistureLineAtSupplyTemp(room->state, epsilon, origin.targetValue, room->pressurePa);
    }
    // The new state takes the room state's pressure, and AddDerived's row is turned into the
    // result text.
    return StateAddedText(worksheet_,
                          worksheet_.AddDerived(state, room->pressurePa, origin, name_->text()));
  });
}

}  // namespace nimbrel
