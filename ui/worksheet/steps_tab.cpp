// SPDX-License-Identifier: MIT
#include "ui/worksheet/steps_tab.hpp"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <vector>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "process/process.hpp"
#include "ui/worksheet/message_line.hpp"
#include "ui/worksheet/state_pickers.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// The fields' names, as their labels give them, for the messages about what was typed there.
const QString kDryBulbName = QStringLiteral("干球温度 t");
const QString kDifferenceName = QStringLiteral("温度变化 Δt");
const QString kApparatusDewPointName = QStringLiteral("机器露点 tA");
const QString kBypassName = QStringLiteral("旁通系数 BF");
const QString kLeavingHumidityName = QStringLiteral("出风相对湿度 φ");
const QString kSteamTempName = QStringLiteral("蒸汽温度");
const QString kWaterTempName = QStringLiteral("水温");
const QString kHumidityName = QStringLiteral("相对湿度 φ");
const QString kRatioName = QStringLiteral("含湿量 d");
const QString kEfficiencyName = QStringLiteral("饱和效率 η");
const QString kSensibleName = QStringLiteral("显热效率 ηs");
const QString kLatentName = QStringLiteral("潜热效率 ηl");

// How a share typed into a field is read (ReadPercent), for its tooltip.
const QString kShareRule =
    QStringLiteral("1 及以下按小数读（0.2 即 20 %），大于 1 按百分数读（20 即 20 %）");

// What the humidifiers' d fields offer: the start's humidity ratio and 2 g/kg more.
constexpr double kHumidifyBy = 2;  // g/kg dry air

// The name of the air leaving a coil (the machine dew point state), as the ε line's tab names it.
const QString kCoilLeavingName = QStringLiteral("L");

// Makes a named line edit and records its starting text in the "defaultText" property. Follow
// later compares the field's text with that property to tell whether the user has typed over the
// default. A field built empty is therefore still replaced by Follow until the user types into it.
QLineEdit* Field(QWidget* parent, const char* name, const QString& text, const QString& tip = {}) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  edit->setToolTip(tip);
  edit->setProperty("defaultText", text);
  return edit;
}

// A named radio button. Page::Choices pairs two of them in one exclusive group, and Recipe reads
// which one is checked.
QRadioButton* Choice(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(name);
  return button;
}

// A page of the step's fields: rows of a label (or a choice) and its field.
struct Page {
  // Each page is added to the stack in the order it is built, so a page's index is its StepChoice
  // and its item in kind_. Column 1 stretches so the fields take the spare width while the labels
  // keep their own.
  explicit Page(QStackedWidget* pages) : widget(new QWidget(pages)), grid(new QGridLayout(widget)) {
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    pages->addWidget(widget);
  }
  void Row(QWidget* label, QWidget* field) {
    // Each call appends a row below the rows already in the grid.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
  }
  void Row(const QString& label, QWidget* field) { Row(new QLabel(label, widget), field); }
  // Two choices of which one holds: the first is checked.
  void Choices(QRadioButton* a, QLineEdit* aField, QRadioButton* b, QLineEdit* bField) {
    // The group makes the two choices exclusive. Checking `a` starts the page in its first mode.
    // The other choice's field stays editable but is not read by Recipe while it is unchecked.
    auto* group = new QButtonGroup(widget);
    group->addButton(a);
    group->addButton(b);
    a->setChecked(true);
    Row(a, aField);
    Row(b, bField);
  }
  QWidget* widget;
  QGridLayout* grid;
};

}  // namespace

TStepsTab::TStepsTab(Worksheet& worksheet, QAbstractItemModel* states, QWidget* parent)
    : QWidget(parent), worksheet_(worksheet) {
  setObjectName("StepsTab");
  kind_ = new QComboBox(this);
  kind_->setObjectName("StepKind");
  kind_->addItems({QStringLiteral("加热 / 冷却"), QStringLiteral("冷却除湿（盘管）"),
                   QStringLiteral("蒸汽加湿"), QStringLiteral("喷水加湿 / 湿膜加湿"),
                   QStringLiteral("直接蒸发冷却"), QStringLiteral("热回收")});
  // The start picker lists the shared `states` model, so it follows the worksheet's changes
  // without being filled again; 10 sizes it for a ten-character caption.
  start_ = MakeStatePicker(this, "StepStart", states, 10);
  startLabel_ = new QLabel(QStringLiteral("起点"), this);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName("StepPages");

  {
    // Page 0 (StepChoice::Sensible) offers a dry bulb to reach or a change Δt, and the dry bulb is
    // checked at first.
    Page page(pages_);
    toDryBulb_ = Choice(page.widget, "StepToDryBulb", QStringLiteral("到干球温度 t (℃)"));
    dryBulb_ = Field(page.widget, "StepDryBulb", QStringLiteral("20"));
    byDifference_ = Choice(page.widget, "StepByDifference", QStringLiteral("按温度变化 Δt (K)"));
    difference_ = Field(page.widget, "StepDifference", QStringLiteral("5"),
                        QStringLiteral("升温为正，降温为负；风机和风管的温升也按此计"));
    page.Choices(toDryBulb_, dryBulb_, byDifference_, difference_);
  }
  {
    // Page 1 (StepChoice::Coil) always reads the apparatus dew point; then either the bypass
    // factor or the leaving φ picks the coil's end.
    Page page(pages_);
    apparatusDewPoint_ = Field(page.widget, "StepApparatusDewPoint", QStringLiteral("11"),
                               QStringLiteral("机器露点：盘管表面空气达到的饱和状态的温度"));
    page.Row(QStringLiteral("机器露点 tA (℃)"), apparatusDewPoint_);
    byBypass_ = Choice(page.widget, "StepByBypass", QStringLiteral("按旁通系数 BF"));
    bypass_ = Field(page.widget, "StepBypass", QStringLiteral("0.1"),
                    QStringLiteral("旁通系数 BF：不与盘管接触、原样通过的空气份额，0 ≤ BF < 1"));
    toLeavingHumidity_ =
        Choice(page.widget, "StepToLeavingHumidity", QStringLiteral("到出风相对湿度 φ"));
    // The default leaving φ is kMachineDewPointRelativeHumidity written as a percent with up to 15
    // significant digits. ReadPercent reads a value above 1 back as a share, as kShareRule states.
    leavingHumidity_ =
        Field(page.widget, "StepLeavingHumidity",
              QString::fromStdString(FormatGeneral(kMachineDewPointRelativeHumidity * 100, 15)),
              QStringLiteral("出风相对湿度 φ：") + kShareRule);
    page.Choices(byBypass_, bypass_, toLeavingHumidity_, leavingHumidity_);
  }
  {
    // Page 2 (StepChoice::Steam): the d field starts empty, and FollowStart fills it with the
    // start's d plus kHumidifyBy.
    Page page(pages_);
    steamTemp_ = Field(page.widget, "StepSteamTemp", QStringLiteral("100"));
    page.Row(QStringLiteral("蒸汽温度 (℃)"), steamTemp_);
    steamToHumidity_ = Choice(page.widget, "StepSteamToHumidity", QStringLiteral("到相对湿度 φ"));
    steamHumidity_ = Field(page.widget, "StepSteamHumidity", QStringLiteral("50"),
                           QStringLiteral("相对湿度 φ：") + kShareRule);
    steamToRatio_ = Choice(page.widget, "StepSteamToRatio", QStringLiteral("到含湿量 d (g/kg)"));
    steamRatio_ = Field(page.widget, "StepSteamRatio", QString());
    page.Choices(steamToHumidity_, steamHumidity_, steamToRatio_, steamRatio_);
  }
  {
    // Page 3 (StepChoice::Water): the water temperature starts empty, and FollowStart fills it
    // with the start's wet bulb to two decimals.
    Page page(pages_);
    waterTemp_ = Field(page.widget, "StepWaterTemp", QString(),
                       QStringLiteral("水温，默认取起点状态的湿球温度（循环喷水）"));
    page.Row(QStringLiteral("水温 (℃)"), waterTemp_);
    waterToHumidity_ = Choice(page.widget, "StepWaterToHumidity", QStringLiteral("到相对湿度 φ"));
    waterHumidity_ = Field(page.widget, "StepWaterHumidity", QStringLiteral("90"),
                           QStringLiteral("相对湿度 φ：") + kShareRule);
    waterToRatio_ = Choice(page.widget, "StepWaterToRatio", QStringLiteral("到含湿量 d (g/kg)"));
    waterRatio_ = Field(page.widget, "StepWaterRatio", QString());
    page.Choices(waterToHumidity_, waterHumidity_, waterToRatio_, waterRatio_);
  }
  {
    // Page 4 (StepChoice::Evaporative) has only the saturation efficiency.
    Page page(pages_);
    efficiency_ =
        Field(page.widget, "StepEfficiency", QStringLiteral("80"),
              QStringLiteral("饱和效率 η：t = t₁ − η·(t₁ − ts₁)，沿起点湿球温度的水的热湿比线；") +
                  kShareRule);
    page.Row(QStringLiteral("饱和效率 η"), efficiency_);
  }
  {
    // Page 5 (StepChoice::HeatRecovery) adds a second picker of the same model for the exhaust
    // air.
    Page page(pages_);
    exhaust_ = MakeStatePicker(page.widget, "StepExhaust", states, 10);
    page.Row(QStringLiteral("排风状态"), exhaust_);
    sensibleEffectiveness_ = Field(page.widget, "StepSensibleEffectiveness", QStringLiteral("60"),
                                   QStringLiteral("显热效率 ηs：") + kShareRule);
    latentEffectiveness_ =
        Field(page.widget, "StepLatentEffectiveness", QStringLiteral("0"),
              QStringLiteral("潜热效率 ηl：只换显热的换热器（板式、热管）为 0；") + kShareRule);
    auto* effectiveness = new QHBoxLayout;
    effectiveness->addWidget(sensibleEffectiveness_, 1);
    effectiveness->addWidget(new QLabel(QStringLiteral("潜热效率 ηl"), page.widget));
    effectiveness->addWidget(latentEffectiveness_, 1);
    // The two effectiveness fields share one row, so the row is laid out by hand instead of with
    // Row. The label takes the next free row (rowCount()), and the layout goes on that same row,
    // which is now rowCount() − 1.
    page.grid->addWidget(new QLabel(QStringLiteral("显热效率 ηs"), page.widget),
                         page.grid->rowCount(), 0);
    page.grid->addLayout(effectiveness, page.grid->rowCount() - 1, 1);
  }

  // The new state's name starts empty; FollowStart proposes L or the start's name primed.
  name_ = Field(this, "StepName", QString());
  add_ = new QPushButton(QStringLiteral("添加"), this);
  add_->setObjectName("StepButton");
  // A message of any length in a line of fixed height, as the panel's other tabs have.
  result_ = new TMessageLine(2, this);
  result_->setObjectName("StepResult");

  auto* top = new QHBoxLayout;
  top->addWidget(kind_, 1);
  top->addWidget(startLabel_);
  top->addWidget(start_, 1);
  auto* name = new QHBoxLayout;
  name->addWidget(new QLabel(QStringLiteral("所得状态名称"), this));
  name->addWidget(name_, 1);
  name->addWidget(add_);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addWidget(pages_);
  v->addLayout(name);
  v->addWidget(result_);
  v->addStretch(1);

  // The items and the pages are both in StepChoice's order, so one index selects the page. For
  // heat recovery the start is the outdoor air, hence the label. FollowStart runs again because
  // the proposed name depends on the kind (L only for the coil).
  connect(kind_, &QComboBox::currentIndexChanged, this, [this](int index) {
    pages_->setCurrentIndex(index);
    startLabel_->setText(static_cast<StepChoice>(index) == StepChoice::HeatRecovery
                             ? QStringLiteral("室外状态")
                             : QStringLiteral("起点"));
    FollowStart();
  });
  connect(start_, &QComboBox::currentIndexChanged, this, [this] { FollowStart(); });
  connect(add_, &QPushButton::clicked, this, [this] { AddStep(); });
  // A change of a state's values (its recipe edited) moves the defaults taken from it.
  connect(states, &QAbstractItemModel::dataChanged, this, [this] { FollowStart(); });
  // Fills the defaults once for whichever state the start picker shows now; with no state, the
  // fields keep the texts they were built with.
  FollowStart();
}

// For example, the water field holds "" with default "", so a start whose wet bulb is 18.5 puts
// "18.50" there. If the user then types "20" and picks a start with a wet bulb of 17.2, only the
// stored default becomes "17.20", and the field keeps "20".
void TStepsTab::Follow(QLineEdit* field, const QString& value) {
  if (field->text() == field->property("defaultText").toString()) field->setText(value);
  field->setProperty("defaultText", value);
}

void TStepsTab::FollowStart() {
  const WorksheetState* start = PickedState(worksheet_, start_);
  // With no start state picked, or one no longer in the worksheet, every field is left as it
  // stands.
  if (start == nullptr) return;
  const MoistAirState& s = start->state;
  Follow(waterTemp_, FixedText(s.WetBulbTemp, 2));
  // Both humidifiers' d fields get the same proposal: a start with d = 7.3 gives "9.30" in each,
  // unless the user typed over that field.
  for (QLineEdit* ratio : {steamRatio_, waterRatio_}) {
    Follow(ratio, FixedText(s.HumidityRatio + kHumidifyBy, 2));
  }
  // The air leaving a coil is L, as on the ε line; any other step's state is its start's name
  // (or number) primed: W′ is outdoor air W preheated.
  const int row = worksheet_.RowOfId(start->id);
  // Row + 1 is the number the list shows, counting from 1. For example, a start named W gives
  // "W′", and an unnamed start in row 2 gives "3′".
  const QString base = start->name.isEmpty() ? QString::number(row + 1) : start->name;
  Follow(name_, static_cast<StepChoice>(kind_->currentIndex()) == StepChoice::Coil
                    ? kCoilLeavingName
                    : base + QStringLiteral("′"));
}

// Fills only the members the chosen kind uses and leaves the others as ProcessStepOrigin sets
// them. Reading stops at the first field that refuses, so AddStep's RunStep shows that field's
// message and adds nothing.
ProcessStepOrigin TStepsTab::Recipe(const WorksheetState& start,
                                    const WorksheetState* exhaust) const {
  ProcessStepOrigin step;
  step.from = start.id;
  // A humidifier's end: a relative humidity read as a share, or a humidity ratio.
  const auto humidifierEnd = [&step](QRadioButton* toHumidity, QLineEdit* humidity,
                                     QLineEdit* ratio) {
    // One lambda serves both humidifier pages. The end is whichever choice is checked, and the
    // other field is never read, so a bad text there does not stop the step.
    if (toHumidity->isChecked()) {
      step.end = StepEnd::RelativeHumidity;
      step.endValue = ReadPercent(humidity->text(), kHumidityName);
    } else {
      step.end = StepEnd::HumidityRatio;
      step.endValue = ReadNumber(ratio->text(), kRatioName);
    }
  };
  switch (static_cast<StepChoice>(kind_->currentIndex())) {
    case StepChoice::Sensible:
      step.kind = ProcessStepKind::Sensible;
      if (toDryBulb_->isChecked()) {
        step.end = StepEnd::DryBulb;
        step.endValue = ReadNumber(dryBulb_->text(), kDryBulbName);
      } else {
        step.end = StepEnd::DryBulbChange;
        step.endValue = ReadNumber(difference_->text(), kDifferenceName);
      }
      break;
    case StepChoice::Coil:
      // The apparatus dew point is read in both coil modes. Only the bypass mode reads BF into
      // `second`; the φ mode instead ends at a relative humidity.
      step.first = ReadNumber(apparatusDewPoint_->text(), kApparatusDewPointName);
      if (byBypass_->isChecked()) {
        step.kind = ProcessStepKind::CoolingCoil;
        step.second = ReadNumber(bypass_->text(), kBypassName);
      } else {
        step.kind = ProcessStepKind::CoilToHumidity;
        step.end = StepEnd::RelativeHumidity;
        step.endValue = ReadPercent(leavingHumidity_->text(), kLeavingHumidityName);
      }
      break;
    case StepChoice::Steam:
      step.kind = ProcessStepKind::Steam;
      step.first = ReadNumber(steamTemp_->text(), kSteamTempName);
      humidifierEnd(steamToHumidity_, steamHumidity_, steamRatio_);
      break;
    case StepChoice::Water:
      step.kind = ProcessStepKind::WaterSpray;
      // The wet bulb as the field shows it (two decimals) stands for the start's own, every digit:
      // water recirculated over a spray or pad settles at the air's wet bulb.
      step.first = waterTemp_->text().trimmed() == FixedText(start.state.WetBulbTemp, 2)
                       ? start.state.WetBulbTemp
                       : ReadNumber(waterTemp_->text(), kWaterTempName);
      humidifierEnd(waterToHumidity_, waterHumidity_, waterRatio_);
      break;
    case StepChoice::Evaporative:
      step.kind = ProcessStepKind::Evaporative;
      step.first = ReadPercent(efficiency_->text(), kEfficiencyName);
      break;
    case StepChoice::HeatRecovery:
      step.kind = ProcessStepKind::HeatRecovery;
      // AddStep passes a non-null exhaust exactly when the step is heat recovery, so this
      // dereference relies on that order.
      step.exhaust = exhaust->id;
      step.first = ReadPercent(sensibleEffectiveness_->text(), kSensibleName);
      step.second = ReadPercent(latentEffectiveness_->text(), kLatentName);
      break;
  }
  return step;
}

void TStepsTab::AddStep() {
  // RunStep puts the returned text or the thrown refusal in result_, so each throw below reaches
  // the user word for word.
  RunStep(result_, [this] {
    const WorksheetState* start = PickedState(worksheet_, start_);
    if (start == nullptr) throw EImpossibleState(kNoStatesText);
    // The parents are the start first and, for heat recovery, the exhaust second. Recipe's exhaust
    // is parents[1], and EvaluateRecipe receives them in this order.
    std::vector<const WorksheetState*> parents{start};
    const bool recovery =
        static_cast<StepChoice>(kind_->currentIndex()) == StepChoice::HeatRecovery;
    if (recovery) {
      const WorksheetState* exhaust = PickedState(worksheet_, exhaust_);
      if (exhaust == nullptr) throw EImpossibleState(kNoStatesText);
      // The same state picked in both pickers is refused before any field is read.
      if (exhaust->id == start->id) throw EImpossibleState(kRecoverySameStateText);
      parents.push_back(exhaust);
    }
    const ProcessStepOrigin step = Recipe(*start, recovery ? parents[1] : nullptr);
    // The recipe the worksheet computes the state again with, so both give the same bits.
    const MoistAirState made = EvaluateRecipe(step, start->pressurePa, parents);
    // The new state takes the start's pressure. AddDerived returns its row, which names it in the
    // message.
    const int row = worksheet_.AddDerived(made, start->pressurePa, step, name_->text());
    return QString::fromUtf8(kStateAddedText)
        .arg(StateCaption(worksheet_.States()[static_cast<std::size_t>(row)], row));
  });
}

}  // namespace nimbrel
