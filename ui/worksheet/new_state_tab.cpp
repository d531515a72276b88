// SPDX-License-Identifier: MIT
#include "ui/worksheet/new_state_tab.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "chart/reach.hpp"
#include "ui/worksheet/message_line.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// A null unit marks φ, which is shown with a reading rule instead of a unit.
struct QuantityText {
  const char* name;
  const char* unit;
};

QuantityText TextOf(Quantity quantity) {
  switch (quantity) {
    case Quantity::DryBulb:
      return {"干球温度 t", "℃"};
    case Quantity::WetBulb:
      return {"湿球温度 ts", "℃"};
    case Quantity::DewPoint:
      return {"露点温度 tl", "℃"};
    case Quantity::RelativeHumidity:
      return {"相对湿度 φ", nullptr};
    case Quantity::HumidityRatio:
      return {"含湿量 d", "g/kg"};
    case Quantity::Enthalpy:
      return {"焓 h", "kJ/kg"};
    case Quantity::SpecVolume:
      return {"比容 v", "m³/kg"};
  }
  // Reached only for a value outside the enumerators; the empty name and null unit then read like
  // φ.
  return {"", nullptr};
}

// A picker of the seven quantities, each item holding its Quantity.
QComboBox* QuantityPicker(QWidget* parent, const char* name, Quantity chosen) {
  auto* picker = new QComboBox(parent);
  picker->setObjectName(name);
  // The items follow kPairQuantities' order, and each holds its Quantity as an int for Chosen to
  // cast back. If `chosen` is not in the list, the first item stays current.
  for (const Quantity q : kPairQuantities) {
    const QuantityText text = TextOf(q);
    picker->addItem(text.unit == nullptr
                        ? QuantityName(q)
                        : QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text.name),
                                                        QString::fromUtf8(text.unit)),
                    static_cast<int>(q));
    if (q == chosen) picker->setCurrentIndex(picker->count() - 1);
  }
  return picker;
}

Quantity Chosen(const QComboBox* picker) {
  return static_cast<Quantity>(picker->currentData().toInt());
}

// The field's hints for the quantity its picker shows: the unit, and for φ the rule it is read by.
void ShowUnit(QLineEdit* field, Quantity quantity) {
  const QuantityText text = TextOf(quantity);
  if (text.unit == nullptr) {
    // φ has no unit, so the hint gives the reading rule that ReadPercent applies.
    field->setPlaceholderText(QStringLiteral("小数或百分数"));
    field->setToolTip(QStringLiteral(
        "相对湿度 φ：1 及以下按小数读（0.6 即 60 %），大于 1 按百分数读（60 即 60 %）"));
  } else {
    field->setPlaceholderText(QString::fromUtf8(text.unit));
    field->setToolTip(QString());
  }
}

}  // namespace

QString QuantityName(Quantity quantity) { return QString::fromUtf8(TextOf(quantity).name); }

QString QuantityLabel(Quantity quantity) {
  const QuantityText text = TextOf(quantity);
  if (text.unit == nullptr)
    return QuantityName(quantity) + QStringLiteral("（≤1 为小数，>1 为百分数）");
  return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text.name), QString::fromUtf8(text.unit));
}

double ReadQuantityValue(Quantity quantity, const QString& text) {
  // SolveFromPair takes φ as a fraction only; the percent rule is the window's, as in the main
  // window's fields.
  return quantity == Quantity::RelativeHumidity ? ReadPercent(text, QuantityName(quantity))
                                                : ReadNumber(text, QuantityName(quantity));
}

// The pressure is a function, called on each Add, so a state always takes the pressure in force at
// that moment rather than the one at construction.
TNewStateTab::TNewStateTab(Worksheet& worksheet, std::function<double()> pressurePa,
                           QWidget* parent)
    : QWidget(parent), worksheet_(worksheet), pressurePa_(std::move(pressurePa)) {
  setObjectName("NewStateTab");
  firstQuantity_ = QuantityPicker(this, "NewStateFirstQuantity", Quantity::DryBulb);
  secondQuantity_ = QuantityPicker(this, "NewStateSecondQuantity", Quantity::RelativeHumidity);
  firstValue_ = new QLineEdit(this);
  firstValue_->setObjectName("NewStateFirstValue");
  secondValue_ = new QLineEdit(this);
  secondValue_->setObjectName("NewStateSecondValue");
  name_ = new QLineEdit(this);
  name_->setObjectName("NewStateName");
  add_ = new QPushButton(QStringLiteral("添加"), this);
  add_->setObjectName("NewStateAddButton");
  // Two lines high, so a long refusal never moves the form.
  auto* result = new TMessageLine(2, this);
  result->setObjectName("NewStateResult");
  result_ = result;

  auto* form = new QFormLayout;
  auto* first = new QHBoxLayout;
  first->addWidget(firstQuantity_, 1);
  first->addWidget(firstValue_, 1);
  form->addRow(QStringLiteral("已知量一"), first);
  auto* second = new QHBoxLayout;
  second->addWidget(secondQuantity_, 1);
  second->addWidget(secondValue_, 1);
  form->addRow(QStringLiteral("已知量二"), second);
  auto* name = new QHBoxLayout;
  name->addWidget(name_, 1);
  name->addWidget(add_);
  form->addRow(QStringLiteral("状态名称"), name);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addWidget(result_);
  v->addStretch(1);

  // Each field gets its picker's hint now and again whenever the picker changes; the lambda
  // captures the two pointers by value.
  for (const auto& [picker, field] :
       {std::pair{firstQuantity_, firstValue_}, std::pair{secondQuantity_, secondValue_}}) {
    ShowUnit(field, Chosen(picker));
    connect(picker, &QComboBox::currentIndexChanged, this,
            [picker, field] { ShowUnit(field, Chosen(picker)); });
  }
  connect(add_, &QPushButton::clicked, this, [this] { Add(); });
  // Enter in either value field or in the name adds the state, just as the button does.
  for (QLineEdit* field : {firstValue_, secondValue_, name_}) {
    connect(field, &QLineEdit::returnPressed, this, [this] { Add(); });
  }
  // The result speaks of the list as it was when the state was added: any change clears it.
  connect(&worksheet_, &Worksheet::statesInserted, result_, &QLabel::clear);
  connect(&worksheet_, &Worksheet::statesRemoved, result_, &QLabel::clear);
  connect(&worksheet_, &Worksheet::statesChanged, result_, &QLabel::clear);
  connect(&worksheet_, &Worksheet::documentReset, result_, &QLabel::clear);
}

// Uses its own try/catch instead of RunStep, so a refusal can be coloured red.
void TNewStateTab::Add() {
  QString message;
  bool refused = false;
  try {
    PairOrigin recipe;
    recipe.first = Chosen(firstQuantity_);
    // Each value is read right after its quantity, so an error in the first field is reported
    // before one in the second.
    recipe.firstValue = ReadQuantityValue(recipe.first, firstValue_->text());
    recipe.second = Chosen(secondQuantity_);
    recipe.secondValue = ReadQuantityValue(recipe.second, secondValue_->text());
    const double pressurePa = pressurePa_();
    // The pressure is read once and checked against the chart's reach before solving, so the check
    // and the solve use the same number.
    RequireChartPressure(pressurePa);
    // The recipe's own solve, which names the cause where the main window's chain faults.
    const MoistAirState state = EvaluateRecipe(recipe, pressurePa, {});
    // AddDerived returns the new row, which indexes States() to caption the state in the message.
    const int row = worksheet_.AddDerived(state, pressurePa, recipe, name_->text());
    message = QString::fromUtf8(kStateAddedText)
                  .arg(StateCaption(worksheet_.States()[static_cast<std::size_t>(row)], row));
  } catch (const std::exception& e) {
    message = PanelMessage(e);
    refused = true;
  }
  // Written after the addition, which clears the line.
  result_->setStyleSheet(refused ? QStringLiteral("color: #c00000;") : QString());
  result_->setText(message);
}

}  // namespace nimbrel
