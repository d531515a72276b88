// SPDX-License-Identifier: MIT
#include "ui/worksheet/recipe_editor.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "ui/worksheet/design_inputs.hpp"
#include "ui/worksheet/figure_field.hpp"
#include "ui/worksheet/new_state_tab.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/figures.hpp"
#include "worksheet/recipe_check.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {
namespace {

// The modes a state can be computed from, in the main window's order; the enthalpy-only mode
// finds a wet bulb and no state, so it has no place here.
struct ModeText {
  KnownConditionMode mode;
  const char* name;
  const char* first;
  const char* second;
};
constexpr std::array<ModeText, 7> kModes = {{
    {EnthalpyHumidityRatio, "已知 QE,D", "焓 h (kJ/kg)", "含湿量 d (g/kg)"},
    {DryBulbRelHumidity, "已知 T,FY", "干球温度 t (℃)", "相对湿度 φ（≤1 为小数，>1 为百分数）"},
    {DryBulbWetBulb, "已知 T,TS", "干球温度 t (℃)", "湿球温度 ts (℃)"},
    {DryBulbHumidityRatio, "已知 T,D", "干球温度 t (℃)", "含湿量 d (g/kg)"},
    {DryBulbDewPoint, "已知 T,TL", "干球温度 t (℃)", "露点温度 tl (℃)"},
    {SatHumidityRelHumidity, "已知DB,FY", "饱和含湿量 db (g/kg)",
     "相对湿度 φ（≤1 为小数，>1 为百分数）"},
    {DewPointSatHumidity, "已知TL,DB", "露点温度 tl (℃)", "饱和含湿量 db (g/kg)"},
}};

// The fields of a process step's recipe, by kind (ProcessStepKind's order): the labels of its
// two values (none where the kind has no such value), whether each reads as a share (the main
// window's rule for a relative humidity: above 1 a percentage), and the ends it can stop at.
struct StepText {
  const char* first;
  bool firstShare;
  const char* second;
  bool secondShare;
  StepEnd endA;
  const char* endAText;
  StepEnd endB;  // None where the kind has one end, or none
  const char* endBText;
};
constexpr const char* kShareRule = "（≤1 为小数，>1 为百分数）";
constexpr std::array<StepText, 7> kSteps = {{
    {nullptr, false, nullptr, false, StepEnd::DryBulb, "到干球温度 t (℃)", StepEnd::DryBulbChange,
     "按温度变化 Δt (K)"},
    {"机器露点 tA (℃)", false, "旁通系数 BF", false, StepEnd::None, nullptr, StepEnd::None,
     nullptr},
    {"机器露点 tA (℃)", false, nullptr, false, StepEnd::RelativeHumidity, "出风相对湿度 φ",
     StepEnd::None, nullptr},
    {"蒸汽温度 (℃)", false, nullptr, false, StepEnd::RelativeHumidity, "到相对湿度 φ",
     StepEnd::HumidityRatio, "到含湿量 d (g/kg)"},
    {"水温 (℃)", false, nullptr, false, StepEnd::RelativeHumidity, "到相对湿度 φ",
     StepEnd::HumidityRatio, "到含湿量 d (g/kg)"},
    {"饱和效率 η", true, nullptr, false, StepEnd::None, nullptr, StepEnd::None, nullptr},
    {"显热效率 ηs", true, "潜热效率 ηl", true, StepEnd::None, nullptr, StepEnd::None, nullptr},
}};

const StepText& StepTextOf(ProcessStepKind kind) {
  return kSteps.at(static_cast<std::size_t>(kind));
}

QString StepLabel(const char* text, bool share) {
  return QString::fromUtf8(text) + (share ? QString::fromUtf8(kShareRule) : QString());
}

// A field that holds no number, and the refusal that says so.
struct NotANumber {
  QLineEdit* field;
  QString text;
};

// A field's number, or a refusal naming the field.
double FieldNumber(QLineEdit* edit, const QLabel* label, bool infinityAllowed = false) {
  // A figure shown rounded and left as it was stands for the exact value behind it.
  if (const std::optional<double> kept = KeptFigure(edit)) return *kept;
  const QString text = edit->text().trimmed();
  if (infinityAllowed) {
    const QString word = text.toLower();
    if (word == u"∞" || word == u"+∞" || word == u"inf" || word == u"+inf") {
      return std::numeric_limits<double>::infinity();
    }
    if (word == u"-∞" || word == u"−∞" || word == u"-inf" || word == u"−inf") {
      return -std::numeric_limits<double>::infinity();
    }
  }
  try {
    return StoreAsDouble(ParseNumberText(text.toStdString()));
  } catch (const Exception&) {
    throw NotANumber{edit, QString::fromUtf8(kRecipeNotANumberText).arg(label->text())};
  }
}

// Whether `layout` or a layout inside it holds `widget`.
bool Holds(QLayout* layout, const QWidget* widget) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget) return true;
    if (item->layout() != nullptr && Holds(item->layout(), widget)) return true;
  }
  return false;
}

// The form row that shows `widget`, alone or in a row of several, from `layout` down; -1 and
// no form when none does.
std::pair<QFormLayout*, int> FormRowOf(QLayout* layout, const QWidget* widget) {
  if (auto* form = qobject_cast<QFormLayout*>(layout)) {
    for (int row = 0; row < form->rowCount(); ++row) {
      for (const auto role :
           {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
        QLayoutItem* item = form->itemAt(row, role);
        if (item == nullptr) continue;
        if (item->widget() == widget) return {form, row};
        if (item->layout() != nullptr) {
          if (Holds(item->layout(), widget)) return {form, row};
        }
      }
    }
  }
  for (int i = 0; i < layout->count(); ++i) {
    if (QLayout* inner = layout->itemAt(i)->layout()) {
      const auto found = FormRowOf(inner, widget);
      if (found.first != nullptr) return found;
    }
  }
  return {nullptr, -1};
}

}  // namespace

QString RecipeNumberText(double value) {
  if (std::isinf(value)) return value > 0 ? QStringLiteral("∞") : QStringLiteral("−∞");
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
  text.replace(u'.', QChar::fromLatin1(DecimalMark()));
  return text;
}

TRecipeEditor::TRecipeEditor(Worksheet& worksheet, int row, QWidget* parent)
    : QDialog(parent), worksheet_(worksheet), row_(row) {
  setObjectName("RecipeEditor");
  const WorksheetState& s = worksheet_.States().at(static_cast<std::size_t>(row));
  setWindowTitle(QString::fromUtf8(kRecipeEditorTitle).arg(StateCaption(s, row)));

  auto* form = new QFormLayout;
  firstLabel_ = new QLabel(this);
  secondLabel_ = new QLabel(this);
  first_ = new QLineEdit(this);
  first_->setObjectName("RecipeFirst");
  second_ = new QLineEdit(this);
  second_->setObjectName("RecipeSecond");

  if (const auto* computed = std::get_if<ComputedOrigin>(&s.origin)) {
    mode_ = new QComboBox(this);
    mode_->setObjectName("RecipeMode");
    for (const ModeText& m : kModes) mode_->addItem(QString::fromUtf8(m.name), int{m.mode});
    mode_->setCurrentIndex(std::max(0, mode_->findData(computed->mode)));
    form->addRow(QStringLiteral("已知"), mode_);
    ShowFigure(first_, computed->first, kTemperatureDecimals);
    ShowFigure(second_, computed->second, kTemperatureDecimals);
    // Another mode asks for other quantities: each field starts at the state's own value of its
    // quantity, never at the number the last mode's field held for another.
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
      ShowModeLabels();
      FillModeValues();
    });
    ShowModeLabels();
  } else if (const auto* mixed = std::get_if<MixedOrigin>(&s.origin)) {
    // A mix by fresh-air fraction keeps x and 1 − x, as the mixing step made them.
    byFraction_ = mixed->basis == MixBasis::DryAirMass && mixed->amountA > 0 &&
                  mixed->amountA <= 1 && mixed->amountB == 1 - mixed->amountA;
    if (byFraction_) {
      firstLabel_->setText(QStringLiteral("新风比 x（≤1 为小数，>1 为百分数）"));
      ShowFigure(first_, mixed->amountA, kFractionDecimals);
    } else {
      const bool volume = mixed->basis == MixBasis::VolumeFlow;
      firstLabel_->setText(volume ? QStringLiteral("第一股风量 (m³/h)")
                                  : QStringLiteral("第一股干空气质量流量"));
      secondLabel_->setText(volume ? QStringLiteral("第二股风量 (m³/h)")
                                   : QStringLiteral("第二股干空气质量流量"));
      const int decimals = volume ? kVolumeFlowDecimals : kMassFlowDecimals;
      ShowFigure(first_, mixed->amountA, decimals);
      ShowFigure(second_, mixed->amountB, decimals);
    }
  } else if (const auto* step = std::get_if<ProcessStepOrigin>(&s.origin)) {
    const StepText& text = StepTextOf(step->kind);
    if (text.first != nullptr) {
      firstLabel_->setText(StepLabel(text.first, text.firstShare));
      ShowFigure(first_, step->first, text.firstShare ? kFractionDecimals : kTemperatureDecimals);
    }
    if (text.second != nullptr) {
      secondLabel_->setText(StepLabel(text.second, text.secondShare));
      ShowFigure(second_, step->second,
                 text.secondShare ? kFractionDecimals : kTemperatureDecimals);
    }
    if (text.endA != StepEnd::None) {
      endValue_ = new QLineEdit(this);
      ShowFigure(endValue_, step->endValue,
                 step->end == StepEnd::RelativeHumidity ? kFractionDecimals : kTemperatureDecimals);
      endValue_->setObjectName("RecipeEndValue");
      endValueLabel_ = new QLabel(this);
      if (text.endB != StepEnd::None) {
        endFirst_ = new QRadioButton(QString::fromUtf8(text.endAText), this);
        endFirst_->setObjectName("RecipeEndFirst");
        endSecond_ = new QRadioButton(QString::fromUtf8(text.endBText), this);
        endSecond_->setObjectName("RecipeEndSecond");
        auto* group = new QButtonGroup(this);
        group->addButton(endFirst_);
        group->addButton(endSecond_);
        (step->end == text.endB ? endSecond_ : endFirst_)->setChecked(true);
        auto* ends = new QHBoxLayout;
        ends->addWidget(endFirst_);
        ends->addWidget(endSecond_);
        form->addRow(QStringLiteral("终点"), ends);
        // The value's label says how it reads: a relative humidity as a share.
        const auto showEndLabel = [this, text] {
          const StepEnd end = endSecond_->isChecked() ? text.endB : text.endA;
          endValueLabel_->setText(StepLabel("终点值", end == StepEnd::RelativeHumidity));
        };
        connect(endFirst_, &QRadioButton::toggled, this, showEndLabel);
        showEndLabel();
      } else {
        endValueLabel_->setText(StepLabel(text.endAText, true));
      }
      form->addRow(endValueLabel_, endValue_);
    }
  } else if (const auto* design = std::get_if<DesignOrigin>(&s.origin)) {
    // The inputs of the whole design, which every state of its chain shares.
    designInputs_ = new TDesignInputs(this);
    designInputs_->Show(*design);
    designInputs_->KeepChain();
    form->addRow(designInputs_);
  } else if (const auto* pair = std::get_if<PairOrigin>(&s.origin)) {
    // A relative humidity is kept as a fraction and shown so; the field reads a percentage too.
    // Another quantity starts at the state's own value of it, as a fraction for φ.
    const auto picker = [this, &s](const char* name, Quantity chosen, QLabel* label,
                                   QLineEdit* edit, double own) {
      auto* quantity = new QComboBox(this);
      quantity->setObjectName(name);
      for (const Quantity q : kPairQuantities)
        quantity->addItem(QuantityName(q), static_cast<int>(q));
      quantity->setCurrentIndex(std::max(0, quantity->findData(static_cast<int>(chosen))));
      const auto showLabel = [quantity, label] {
        label->setText(QuantityLabel(static_cast<Quantity>(quantity->currentData().toInt())));
      };
      connect(quantity, &QComboBox::currentIndexChanged, this, showLabel);
      const MoistAirState air = s.state;
      connect(quantity, &QComboBox::currentIndexChanged, this, [quantity, edit, chosen, own, air] {
        const auto q = static_cast<Quantity>(quantity->currentData().toInt());
        edit->setText(RecipeNumberText(q == chosen ? own : QuantityValue(q, air)));
      });
      showLabel();
      return quantity;
    };
    firstQuantity_ =
        picker("RecipeFirstQuantity", pair->first, firstLabel_, first_, pair->firstValue);
    secondQuantity_ =
        picker("RecipeSecondQuantity", pair->second, secondLabel_, second_, pair->secondValue);
    form->addRow(QStringLiteral("已知量一"), firstQuantity_);
    form->addRow(QStringLiteral("已知量二"), secondQuantity_);
    // φ is kept as a fraction, shown with the digits of a percentage with two decimals.
    const auto decimals = [](Quantity q) {
      return q == Quantity::RelativeHumidity ? kFractionDecimals : kTemperatureDecimals;
    };
    ShowFigure(first_, pair->firstValue, decimals(pair->first));
    ShowFigure(second_, pair->secondValue, decimals(pair->second));
  } else {
    const auto& line = std::get<EpsilonLineOrigin>(s.origin);
    firstLabel_->setText(QStringLiteral("热湿比 ε (kJ/kg)"));
    ShowFigure(first_, line.epsilon, kEpsilonDecimals);
    toHumidity_ = new QRadioButton(QStringLiteral("到相对湿度 φ"), this);
    toHumidity_->setObjectName("RecipeToHumidity");
    toTempDifference_ = new QRadioButton(QStringLiteral("到送风温差 Δt₀ (K)"), this);
    toTempDifference_->setObjectName("RecipeToTempDifference");
    auto* group = new QButtonGroup(this);
    group->addButton(toHumidity_);
    group->addButton(toTempDifference_);
    (line.target == EpsilonTarget::RelativeHumidity ? toHumidity_ : toTempDifference_)
        ->setChecked(true);
    secondLabel_->setText(QStringLiteral("目标值（φ ≤1 为小数，>1 为百分数）"));
    ShowFigure(
        second_, line.targetValue,
        line.target == EpsilonTarget::RelativeHumidity ? kFractionDecimals : kTemperatureDecimals);
    auto* targets = new QHBoxLayout;
    targets->addWidget(toHumidity_);
    targets->addWidget(toTempDifference_);
    form->addRow(QStringLiteral("目标"), targets);
  }
  // A value the recipe does not have (a mix by fraction has one, some steps none) has no row.
  for (const auto& [label, edit] :
       {std::pair{firstLabel_, first_}, std::pair{secondLabel_, second_}}) {
    if (label->text().isEmpty()) {
      label->hide();
      edit->hide();
    } else {
      form->addRow(label, edit);
    }
  }

  result_ = new QLabel(this);
  result_->setObjectName("RecipeResult");
  result_->setWordWrap(true);
  result_->setStyleSheet(QStringLiteral("color: #b00020"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(result_);
  layout->addWidget(buttons);
}

void TRecipeEditor::ShowModeLabels() {
  const ModeText& m = kModes[static_cast<std::size_t>(std::max(0, mode_->currentIndex()))];
  firstLabel_->setText(QString::fromUtf8(m.first));
  secondLabel_->setText(QString::fromUtf8(m.second));
}

void TRecipeEditor::FillModeValues() {
  const WorksheetState& s = worksheet_.States().at(static_cast<std::size_t>(row_));
  const auto& computed = std::get<ComputedOrigin>(s.origin);
  const int mode = mode_->currentData().toInt();
  std::pair<double, double> values{computed.first, computed.second};
  if (mode != computed.mode) values = ModeValues(mode, s.state, s.pressurePa);
  ShowFigure(first_, values.first, kTemperatureDecimals);
  ShowFigure(second_, values.second, kTemperatureDecimals);
}

QWidget* TRecipeEditor::FieldOf(RecipeField field) const {
  if (designInputs_ != nullptr) {
    switch (field) {
      case RecipeField::HeatLoad:
        return designInputs_->HeatLoad();
      case RecipeField::MoistureLoad:
        return designInputs_->MoistureLoad();
      case RecipeField::FreshAir:
        if (designInputs_->ByVolume()->isChecked()) return designInputs_->FreshAirVolume();
        if (designInputs_->ByMass()->isChecked()) return designInputs_->FreshAirMass();
        return designInputs_->FreshAirFraction();
      case RecipeField::TempDifference:
        return designInputs_->TempDifference();
      case RecipeField::DewPointHumidity:
        return designInputs_->DewPointHumidity();
      case RecipeField::PreheatTemp:
        return designInputs_->PreheatTemp();
      case RecipeField::SteamTemp:
        return designInputs_->SteamTemp();
      case RecipeField::SupplyMass:
        return designInputs_->SupplyMass();
      default:
        return nullptr;
    }
  }
  switch (field) {
    case RecipeField::First:
      return first_;
    case RecipeField::Second:
      return second_;
    case RecipeField::End:
      return endValue_;
    default:
      return nullptr;
  }
}

void TRecipeEditor::ShowFault(QWidget* field, const QString& reason) {
  // The line leaves the row it was under, or the foot of the dialog.
  if (faultForm_ != nullptr) {
    faultForm_->takeRow(result_);
    faultForm_ = nullptr;
  } else {
    layout()->removeWidget(result_);
  }
  result_->setText(reason);
  const auto [form, row] = field != nullptr && field->isVisible()
                               ? FormRowOf(field->parentWidget()->layout(), field)
                               : std::pair<QFormLayout*, int>{nullptr, -1};
  if (form != nullptr) {
    // Right under the row of the field at fault.
    result_->setParent(form->parentWidget());
    form->insertRow(row + 1, result_);
    faultForm_ = form;
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  } else {
    result_->setParent(this);
    static_cast<QBoxLayout*>(layout())->insertWidget(1, result_);
  }
  result_->show();
}

void TRecipeEditor::accept() {
  const std::vector<WorksheetState>& states = worksheet_.States();
  const WorksheetState& s = states.at(static_cast<std::size_t>(row_));
  StateOrigin origin = s.origin;
  if (const auto* design = std::get_if<DesignOrigin>(&s.origin)) {
    // Every state of the design takes the new inputs, each keeping its own point, in one step.
    DesignOrigin inputs;
    try {
      inputs = designInputs_->Read(*design);
    } catch (const std::exception& e) {
      ShowFault(nullptr, RefusalText(e));
      return;
    }
    inputs.role = design->role;
    // One state runs the whole design, so its verdict is every member's.
    const RecipeVerdict verdict = JudgeRecipe(states, row_, inputs);
    if (!verdict.refusal.isEmpty()) {
      ShowFault(FieldOf(verdict.field), verdict.refusal);
      return;
    }
    const std::vector<int> rows = DesignChainRows(states, design->chain);
    std::vector<StateOrigin> origins;
    for (const int row : rows) {
      DesignOrigin member = inputs;
      member.role = std::get<DesignOrigin>(states[static_cast<std::size_t>(row)].origin).role;
      origins.emplace_back(member);
    }
    worksheet_.EditRecipes(rows, origins);
    QDialog::accept();
    return;
  }
  try {
    if (auto* computed = std::get_if<ComputedOrigin>(&origin)) {
      computed->mode = mode_->currentData().toInt();
      computed->first = FieldNumber(first_, firstLabel_);
      computed->second = FieldNumber(second_, secondLabel_);
    } else if (auto* mixed = std::get_if<MixedOrigin>(&origin)) {
      if (byFraction_) {
        // Every fresh-air field's reading: above 1 a percentage, and 0 < x <= 1.
        FieldNumber(first_, firstLabel_);
        try {
          mixed->amountA = ReadFreshAirFraction(first_->text(), firstLabel_->text());
        } catch (const std::exception& e) {
          throw NotANumber{first_, RefusalText(e)};
        }
        mixed->amountB = 1 - mixed->amountA;
      } else {
        mixed->amountA = FieldNumber(first_, firstLabel_);
        mixed->amountB = FieldNumber(second_, secondLabel_);
      }
    } else if (auto* step = std::get_if<ProcessStepOrigin>(&origin)) {
      const StepText& text = StepTextOf(step->kind);
      // A share above 1 is a percentage, as the main window reads a relative humidity.
      const auto read = [](QLineEdit* edit, const QLabel* label, bool share) {
        long double value = FieldNumber(edit, label);
        if (share && value > 1) value /= 100;
        return StoreAsDouble(value);
      };
      if (text.first != nullptr) step->first = read(first_, firstLabel_, text.firstShare);
      if (text.second != nullptr) step->second = read(second_, secondLabel_, text.secondShare);
      if (endValue_ != nullptr) {
        step->end = endSecond_ != nullptr && endSecond_->isChecked() ? text.endB : text.endA;
        // A relative humidity reads as a share; a temperature or a humidity ratio as it stands.
        step->endValue = read(endValue_, endValueLabel_, step->end == StepEnd::RelativeHumidity);
      }
    } else if (auto* pair = std::get_if<PairOrigin>(&origin)) {
      // SolveFromPair takes φ as a fraction: the main window's rule makes one of a percentage.
      const auto read = [](const QComboBox* picker, QLineEdit* edit, const QLabel* label,
                           Quantity& quantity, double& value) {
        quantity = static_cast<Quantity>(picker->currentData().toInt());
        long double number = FieldNumber(edit, label);
        if (quantity == Quantity::RelativeHumidity && number > 1) number /= 100;
        value = StoreAsDouble(number);
      };
      read(firstQuantity_, first_, firstLabel_, pair->first, pair->firstValue);
      read(secondQuantity_, second_, secondLabel_, pair->second, pair->secondValue);
    } else {
      auto& line = std::get<EpsilonLineOrigin>(origin);
      line.epsilon = FieldNumber(first_, firstLabel_, true);
      line.target = toHumidity_->isChecked() ? EpsilonTarget::RelativeHumidity
                                             : EpsilonTarget::SupplyTempDifference;
      long double value = FieldNumber(second_, secondLabel_);
      if (line.target == EpsilonTarget::RelativeHumidity && value > 1) value /= 100;
      line.targetValue = StoreAsDouble(value);
    }
  } catch (const NotANumber& fault) {
    ShowFault(fault.field, fault.text);
    return;
  } catch (const std::exception& e) {
    ShowFault(nullptr, RefusalText(e));
    return;
  }
  // A recipe that gives no air is refused here, where it can be mended, and nothing changes.
  const RecipeVerdict verdict = JudgeRecipe(states, row_, origin);
  if (!verdict.refusal.isEmpty()) {
    ShowFault(FieldOf(verdict.field), verdict.refusal);
    return;
  }
  worksheet_.EditRecipe(row_, origin);
  QDialog::accept();
}

}  // namespace nimbrel
